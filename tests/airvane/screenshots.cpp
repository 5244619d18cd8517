// Renders the two Tavro dialogs into PNG files for a visual check:
//   airvane_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). The printer is the wireless module double behind a mocked USB
// virtual COM port; the station dialog is shown after a search, the
// access-point dialog after a connection.
#include "delay.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "screenshots.h"
#include "tavro_wifi.h"
#include "tavro_wifi_ap.h"
#include "wifimodule_double.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

void Click(QWidget* dialog, int id)
{
    if (auto* b = dialog->findChild<QAbstractButton*>(QString::number(id)))
        b->click();
}

} // namespace

int main(int argc, char* argv[])
{
    return RunScreenshots(argc, argv, [](Screenshots& shots) {
        const QString& tag = shots.tag();
        WifiModuleDouble module;
        if (!module.Start())
            return false;
        module.Module().SetAccessPoints({{"00:1d:c9:01:02:03", "OfficeNet", 6, "INFRA", -45, "WPA2-PERSONAL"},
                                         {"00:1d:c9:01:02:04", "Warehouse", 11, "INFRA", -62, "WPA-PERSONAL"},
                                         {"00:1d:c9:01:02:05", "Guest", 1, "INFRA", -58, "NONE"},
                                         {"00:1d:c9:01:02:06", "OldPrinterNet", 3, "INFRA", -66, "WEP"}});
        MockDeviceTree tree;
        tree.AddUsbSerial("ttyACM0", "1c8a", "3a05", module.Path());
        MessageBoxRecorder boxes;
        ScopedDelayHook shortPauses([](int ms) {
            const int real = ms == 10 ? 10 : ms == 100 ? 0 : std::min(ms, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(real));
        });

        {
            CTavro_WiFi dlg;
            shots.Save(&dlg, "airvane-station-start-" + tag);
            Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
            emit dlg.findChild<QTableWidget*>(QString::number(CTavro_WiFi::IDC_AP_LIST))->cellClicked(0, 0);
            dlg.findChild<QLineEdit*>(QString::number(CTavro_WiFi::IDC_PASSWORD))->setText("secret99");
            shots.Save(&dlg, "airvane-station-search-" + tag);
            dlg.hide();
        }
        {
            WifiModuleStatus st;
            st.mode = "LIMITED-AP";
            st.ssid = "TavroPrinterAP";
            st.channel = 6;
            st.ip = "192.168.1.100";
            st.subnet = "255.255.255.0";
            st.gateway = "192.168.1.1";
            module.Module().SetStatus(st);
            CTavro_WIFI_AP dlg;
            shots.Save(&dlg, "airvane-ap-start-" + tag);
            Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
            shots.Save(&dlg, "airvane-ap-connected-" + tag);
            dlg.hide();
        }
        return true;
    });
}
