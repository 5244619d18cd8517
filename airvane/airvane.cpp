// The exports of the library.
#include "airvane/airvane.h"

#include "airvanedialog.h"
#include "cm710_ap.h"
#include "logging.h"
#include "m710_wifi.h"
#include "qttranslations.h"
#include "tavro_wifi.h"
#include "tavro_wifi_ap.h"

#include <QApplication>
#include <QThread>
#include <atomic>
#include <cstdint>

#define AIRVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<bool> g_bExportRunning{false};

// Dialogs are widgets: they run only on the thread of the caller's
// QApplication, and one at a time, since they share the receive ring.
bool MayRunDialog()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        qCWarning(lcAirvane) << "export called without a QApplication on this thread";
        return false;
    }
    if (g_bExportRunning.exchange(true)) {
        qCWarning(lcAirvane) << "export called while another dialog runs";
        return false;
    }
    return true;
}

template <class Dialog>
unsigned char RunExport(void* hWnd)
{
    if (!MayRunDialog())
        return g_bSetComplete.load();
    // The caller may not have translated Qt's own texts (standard buttons).
    InstallQtTranslations();
    {
        Dialog dlg;
        dlg.m_Port.m_dwUser = reinterpret_cast<std::uintptr_t>(hWnd);
        dlg.DoModal();
    }
    const unsigned char result = g_bSetComplete.load();
    g_bExportRunning = false;
    return result;
}

} // namespace

AIRVANE_EXPORT unsigned char WiFi_test(void* hWnd)
{
    return RunExport<CTavro_WiFi>(hWnd);
}

AIRVANE_EXPORT unsigned char WiFi_test2(void* hWnd)
{
    return RunExport<M710_WIFI>(hWnd);
}

AIRVANE_EXPORT unsigned char WiFi_test3(void* hWnd)
{
    return RunExport<CTavro_WIFI_AP>(hWnd);
}

AIRVANE_EXPORT unsigned char WiFi_test4(void* hWnd)
{
    return RunExport<cM710_AP>(hWnd);
}
