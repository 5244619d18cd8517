#include "tavrotool.h"

#include "ini.h"
#include "logging.h"
#include "ports.h"
#include "qttranslations.h"
#include "tavrotooldlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <unistd.h>

CTavroToolApp theApp;
CTavroToolApp* g_pApp = nullptr;

std::string ProfileFileNameFor(const std::string& executablePath)
{
    return QFileInfo(QString::fromStdString(executablePath)).completeBaseName().toStdString() + ".INI";
}

BOOL CTavroToolApp::InitInstance()
{
    // The working directory holds the profile and the error log.
    if (!getcwd(m_szCurDir, sizeof m_szCurDir)) {
        m_szCurDir[0] = '\0';
        qCWarning(lcTavroTool, "_getcwd error");
    } else {
        qCDebug(lcTavroTool, "%s", m_szCurDir);
    }

    m_strProfileName = std::string(m_szCurDir) + "/" +
                       ProfileFileNameFor(QCoreApplication::applicationFilePath().toStdString());
    AppProfile().SetPath(m_strProfileName);

    g_pApp = this;
    // The command line carries no options.

    // Qt's own texts (standard buttons, file dialogs) in the system's language.
    InstallQtTranslations();

    int result;
    {
        CTavroToolDlg dlg;
        m_pMainWnd = &dlg;
        result = dlg.exec();
        m_pMainWnd = nullptr;
    }

    if (result == QDialog::Rejected && g_Ports.m_bOpen)
        g_Ports.Close();
    return FALSE;
}
