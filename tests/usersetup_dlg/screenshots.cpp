// Renders the user setup dialog into PNG files for a visual check:
//   usersetup_screenshots <output folder> <tag>
// for models 5 and 6, once as it opens and once after Get Value from the
// printer double on a serial pty. The language follows the locale of the
// process (LC_ALL=ko_KR.UTF-8 for Korean). No network traffic is made.
#include "usetuprig.h"

#include "ports.h"
#include "select.h"
#include "usersetup2dlg.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

namespace {

bool Save(QWidget* w, const QString& dir, const QString& name)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <tag>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    bool ok = true;
    for (int model : {MODEL_TAVRO63, MODEL_TAVRO67}) {
        UsetupRig rig(RIG_SERIAL, model);
        g_strConnBrief = QStringLiteral("TAVRO%1 - ttyS0\r\nBaud : 115200\r\n").arg(model == MODEL_TAVRO63 ? 63 : 67);
        rig.handler->SetTable(UsetupRig::FullTable(model));
        auto dlg = rig.Open(true);
        const QString base = QStringLiteral("usersetup-model%1-%2").arg(model).arg(tag);
        ok &= Save(dlg.get(), out, base + "-open");
        ok &= rig.GetValue(*dlg, "12345678");
        ok &= Save(dlg.get(), out, base + "-values");
        dlg->reject();
    }
    return ok ? 0 : 1;
}
