// Renders the shell's dialogs into PNG files for a visual check:
//   shell_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). Devices come from a mocked device tree, so a serial row shows
// its enabled lists; no network traffic is made.
#include "cethernetii.h"
#include "ini.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "shellfixture.h"
#include "tavrotooldlg.h"
#include "tempdir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <cstdio>

namespace {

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

    TempDir cwd(true);
    AppProfile().SetPath(cwd.file("shots.INI"));
    MessageBoxRecorder boxes;
    MockDevices devices;
    devices.AddSerial("ttyS0");
    devices.AddSerial("ttyS1");
    devices.AddUsbSerial("ttyACM0", "1c8a", "3a05");

    bool ok = true;
    {
        CTavroToolDlg dlg;
        ok &= Save(&dlg, out, "main-start-" + tag);
        ChooseRow(FindControl<QComboBox>(&dlg, IDC_DEVICE), 8);
        ok &= Save(&dlg, out, "main-serial-" + tag);
        dlg.hide();
    }
    {
        g_Ports.m_strPort = "ttyS0";
        g_Ports.m_nModel = MODEL_TAVRO67;
        CSelect menu;
        ok &= Save(&menu, out, "menu-" + tag);
        menu.hide();
    }
    {
        cEthernetII net;
        g_Ports.m_strPort = "ETHERNET_II";
        ok &= Save(&net, out, "network-ethernet-" + tag);
        net.hide();
        g_Ports.m_strPort = "WIFI";
        ok &= Save(&net, out, "network-wlan-" + tag);
        net.hide();
    }
    return ok ? 0 : 1;
}
