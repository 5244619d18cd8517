// Renders the shell's dialogs into PNG files for a visual check:
//   shell_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean), Qt's standard buttons of the question box included. Devices come
// from a mocked device tree, so a serial row shows its enabled lists; no
// network traffic is made.
#include "cethernetii.h"
#include "ini.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "qttranslations.h"
#include "screenshots.h"
#include "select.h"
#include "shellfixture.h"
#include "tavrotooldlg.h"
#include "tempdir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    return RunScreenshots(argc, argv, [](Screenshots& shots) {
        const QString& tag = shots.tag();
        TempDir cwd(true);
        AppProfile().SetPath(cwd.file("shots.INI"));

        // A question of the message table as the program shows it, with
        // Qt's standard buttons in the language of the system.
        InstallQtTranslations();
        SelectMessageTable(systemLangId());
        OnNextModal([&](QWidget* w) {
            shots.Save(w, "msgbox-yesno-" + tag);
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::No)->click();
        });
        ShowMsg(MSG_CONFIRM_UPLOAD, MB_YESNO);

        // A number above 255 typed into the address: the field shows 255 in
        // its place and the message names the valid range.
        {
            g_Ports.m_strPort = "ETHERNET_II";
            cEthernetII net;
            net.show();
            auto* ip = FindControl<QLineEdit>(&net, IDC_ETH_IP);
            ip->clear();
            bool shown = false;
            OnNextModal([&](QWidget* w) {
                shots.Save(&net, "network-ip-refused-" + tag);
                shots.Save(w, "msgbox-ip-range-" + tag);
                shown = true;
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    box->button(QMessageBox::Ok)->click();
            });
            ip->insert(QStringLiteral("999.1.1.1"));
            if (!WaitFor([&] { return shown; }))
                return false;
            net.hide();
        }

        MessageBoxRecorder boxes;
        MockDevices devices;
        devices.AddSerial("ttyS0");
        devices.AddSerial("ttyS1");
        devices.AddUsbSerial("ttyACM0", "1c8a", "3a05");

        {
            CTavroToolDlg dlg;
            shots.Save(&dlg, "main-start-" + tag);
            ChooseRow(FindControl<QComboBox>(&dlg, IDC_DEVICE), 8);
            shots.Save(&dlg, "main-serial-" + tag);
            dlg.hide();
        }
        {
            g_Ports.m_strPort = "ttyS0";
            g_Ports.m_nModel = MODEL_TAVRO67;
            CSelect menu;
            shots.Save(&menu, "menu-" + tag);
            menu.hide();
        }
        {
            cEthernetII net;
            g_Ports.m_strPort = "ETHERNET_II";
            shots.Save(&net, "network-ethernet-" + tag);
            net.hide();
            g_Ports.m_strPort = "WIFI";
            shots.Save(&net, "network-wlan-" + tag);
            net.hide();
        }
        return true;
    });
}
