// Renders the Ethernet setting dialog into PNG files for a visual check:
//   netkiln_screenshots <output folder> <tag>
// The language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). The rows come from literal reply frames; nothing is sent.
#include "ceth2_setup.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

namespace {

EthSetupFrame Frame(std::initializer_list<BYTE> bytes)
{
    EthSetupFrame f;
    std::vector<BYTE> b(bytes);
    EthSetupFrame::FromBytes(b.data(), b.size(), &f);
    return f;
}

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

    bool ok = true;
    CEth2_SetUp dlg;
    ok &= Save(&dlg, out, "netkiln-start-" + tag);
    dlg.AddDeviceRow(Frame({0xAA, 0xAA, 0x01, 0xC0, 0xA8, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x00,
                            0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A, 0x00, 0x17, 0x71, 0x00, 0, 0, 0, 0, 0, 0,
                            0, 0, 0x55, 0x55}));
    dlg.AddDeviceRow(Frame({0xAA, 0xAA, 0x01, 0x0A, 0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                            0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0B, 0x01, 0x23, 0x8C, 0x29, 'A', '1', 'B',
                            '2', 'C', 0, 0, 0, 0x55, 0x55}));
    auto* list = dlg.findChild<QTableWidget*>(QString::number(IDC_DEVICE_LIST));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 1)).center());
    ok &= Save(&dlg, out, "netkiln-rows-" + tag);
    return ok ? 0 : 1;
}
