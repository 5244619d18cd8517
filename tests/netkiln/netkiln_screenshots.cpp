// Renders the Ethernet setting dialog into PNG files for a visual check:
//   netkiln_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). The rows come from literal reply frames; nothing is sent.
#include "ceth2_setup.h"
#include "ethtestframes.h"
#include "screenshots.h"

#include <QTableWidget>
#include <QTest>

int main(int argc, char* argv[])
{
    return RunScreenshots(argc, argv, [](Screenshots& shots) {
        CEth2_SetUp dlg;
        shots.Save(&dlg, "netkiln-start-" + shots.tag());
        dlg.AddDeviceRow(FrameOf(kReplyA));
        dlg.AddDeviceRow(FrameOf({0xAA, 0xAA, 0x01, 0x0A, 0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                                  0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0B, 0x01, 0x23, 0x8C, 0x29, 'A', '1', 'B',
                                  '2', 'C', 0, 0, 0, 0x55, 0x55}));
        auto* list = dlg.findChild<QTableWidget*>(QString::number(IDC_DEVICE_LIST));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(1, 1)).center());
        shots.Save(&dlg, "netkiln-rows-" + shots.tag());
        return true;
    });
}
