#include "netkiln.h"

#include "ceth2_setup.h"
#include "logging.h"
#include "qttranslations.h"

#include <QApplication>
#include <QThread>

namespace {
// The dialog of the call that is running, or null.
CEth2_SetUp* g_pEthDialog = nullptr;
} // namespace

extern "C" NETKILN_API void DLLfunc_Eth2_Setting(void)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        qCWarning(lcNetkiln) << "DLLfunc_Eth2_Setting needs the thread of a QApplication";
        return;
    }
    if (g_pEthDialog) {
        // Called again from inside the running dialog's event loop.
        g_pEthDialog->raise();
        g_pEthDialog->activateWindow();
        return;
    }
    // The caller may not have translated Qt's own texts (standard buttons).
    InstallQtTranslations();
    // A fresh dialog for each call, gone when the call returns, so no window
    // of the library outlives the caller's QApplication.
    CEth2_SetUp dlg;
    g_pEthDialog = &dlg;
    dlg.exec();
    g_pEthDialog = nullptr;
}
