#include "qttranslations.h"

#include "langid.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// A standard button text: translated once any translation of Qt's own
// texts is installed.
bool QtTextsTranslated()
{
    const char* const source = "&Yes";
    return QCoreApplication::translate("QPlatformTheme", source) != QLatin1String(source);
}

} // namespace

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || systemLangId() != LANGID_KOREAN)
        return false;
    if (QtTextsTranslated())
        return true;
    // Owned by the application, so it stays valid as long as the application
    // uses it, whichever library installed it.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Korean translations (qtbase_ko.qm) are not installed: Qt's own texts stay English");
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
