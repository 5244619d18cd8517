// Renders the three skinned Molta dialogs into PNG files for a visual check:
//   molta_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). The printer is the WizFi250 module double behind a mocked USB
// virtual COM port; the station dialog is shown after a search, the
// access-point dialog after reading the profile.
#include "cm710_ap.h"
#include "delay.h"
#include "m710_wifi.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "wifi_adv.h"
#include "wizfi_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Shows the widget and runs the event loop five times so that layout and painting are done before
// grab() takes the picture. It then saves "<name>.png" in dir and prints one "wrote" or "FAILED"
// line with the path. The result is ANDed into main's exit code.
bool Save(QWidget* w, const QString& dir, const QString& name)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Unlike the fixture's Click, a missing button is passed over silently, so one absent control
// costs a shot's content but not the whole run.
void Click(QWidget* dialog, int id)
{
    if (auto* b = dialog->findChild<QAbstractButton*>(QString::number(id)))
        b->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The QApplication is built before the arguments are checked. A missing argument exits with 2,
    // which keeps it apart from the 1 of a module double that will not start or a shot that fails.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <tag>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    WizFiModuleDouble module;
    if (!module.Start())
        return 1;
    // Five access points. aps[0] sets only its name and aps[4] only its name and signal, so their
    // other fields stay as WizFiAccessPoint gives them.
    std::vector<WizFiAccessPoint> aps(5);
    aps[0].ssid = "OfficeNet";
    aps[1].ssid = "Warehouse";
    aps[1].rssi = -62;
    aps[1].security = "WPA2-Mixed";
    aps[1].channel = 11;
    aps[2].ssid = "Guest";
    aps[2].rssi = -58;
    aps[2].security = "OPEN";
    aps[2].channel = 1;
    aps[3].ssid = "OldPrinterNet";
    aps[3].rssi = -66;
    aps[3].security = "WEP";
    aps[3].channel = 3;
    aps[4].ssid = "FarAway";
    aps[4].rssi = -80;
    module.Module().SetAccessPoints(aps);
    module.Module().SetSocketOption("0,0,0,0,15");
    MockDeviceTree tree;
    // Product id 3a0d, the same one MoltaTest uses, behind the double's pty.
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a0d", module.Path());
    MessageBoxRecorder boxes;
    // Unlike ShortPauses, this hook caps the 100 ms wait at 50 ms instead of dropping it, and cuts
    // the 10 ms polls to 2 ms. It stays in force until main returns, so it covers all three
    // dialogs.
    ScopedDelayHook shortPauses([](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms == 10 ? 2 : std::min(ms, 50)));
    });

    bool ok = true;
    {
        M710_WIFI dlg;
        ok &= Save(&dlg, out, "molta-station-start-" + tag);
        Click(&dlg, M710_WIFI::IDC_SEARCH_AP);
        emit dlg.findChild<QTableWidget*>(QString::number(M710_WIFI::IDC_AP_LIST))->cellClicked(0, 0);
        dlg.findChild<QLineEdit*>(QString::number(M710_WIFI::IDC_PASSWORD))->setText("secret99");
        ok &= Save(&dlg, out, "molta-station-search-" + tag);
        dlg.hide();
    }
    {
        WizFiProfile p;
        p.mode = 1;
        p.ssid = "MoltaPrinterAP";
        p.channel = 6;
        p.security = "WPA2AES";
        p.ip = "192.168.1.100";
        p.subnet = "255.255.255.0";
        p.gateway = "192.168.1.1";
        p.port = "9100";
        // The profile is set before the dialog is built, so that IDC_OPEN reads it back from the
        // double.
        module.Module().SetProfile(p);
        cM710_AP dlg;
        ok &= Save(&dlg, out, "molta-ap-start-" + tag);
        Click(&dlg, cM710_AP::IDC_OPEN);
        ok &= Save(&dlg, out, "molta-ap-open-" + tag);
        dlg.hide();
    }
    {
        g_dlgAutoSocketOff.m_nSelect = 2;
        WiFi_AdV dlg;
        ok &= Save(&dlg, out, "molta-autosocketoff-" + tag);
        dlg.hide();
    }
    // Exits with 0 only when every Save succeeded.
    return ok ? 0 : 1;
}
