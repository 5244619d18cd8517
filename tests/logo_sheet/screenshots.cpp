// Renders the five pages of the logo sheet into PNG files for a visual
// check:
//   logo_screenshots <output folder> <tag>
// with three pictures in the list, the first one selected, and takes what
// the screen shows of the Uploading dialog during its erase pause. The
// language follows the locale of the process (LC_ALL=ko_KR.UTF-8 for
// Korean). The printer double on a serial pty stands in for the printer.
#include "logosheetrig.h"

#include "logolist.h"
#include "messages.h"
#include "langid.h"
#include "listctrls.h"
#include "myproperty.h"
#include "page1selection.h"
#include "page3upload.h"
#include "ports.h"
#include "prograss.h"
#include "select.h"

#include "screenshots.h"

#include <QApplication>
#include <QPainter>

int main(int argc, char* argv[])
{
    return RunScreenshots(argc, argv, [](Screenshots& shots) {
        SelectMessageTable(systemLangId());

        LogoRig rig(RigLink::Serial, MODEL_TAVRO67);
        g_strConnInfo = BuildConnectionText(g_Ports, nullptr);
        // A logo drawn with shades of gray for the preview.
        QImage logo(360, 160, QImage::Format_RGB888);
        logo.fill(Qt::white);
        {
            QPainter p(&logo);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient g(QPointF(80, 80), 70);
            g.setColorAt(0, QColor(230, 230, 230));
            g.setColorAt(1, QColor(40, 40, 40));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(80, 80), 70, 70);
            QFont f = p.font();
            f.setPixelSize(56);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(60, 60, 60));
            p.drawText(QRect(150, 40, 210, 80), Qt::AlignCenter, QStringLiteral("TAVRO"));
        }
        const std::string logoPath = rig.dir.file("store-logo.png");
        logo.save(QString::fromStdString(logoPath));
        rig.List({logoPath,
                  rig.Picture("a-picture-with-a-rather-long-file-name-for-the-list.png", 640, 200, 2),
                  rig.Picture("coupon.png", 200, 200, 3)});
        g_anAutoCenter[1] = 1;
        CMyProperty& sheet = rig.OpenSheet();
        sheet.resize(sheet.sizeHint().expandedTo(QSize(640, 480)));
        auto* select = rig.Find<CPage1Selection>();
        select->List().setCurrentItem(select->List().topLevelItem(0));

        bool ok = true;
        const char* const names[5] = {"select", "preview", "upload", "print", "advanced"};
        for (int i = 0; i < 5; ++i) {
            ok &= rig.Go(i);
            ok &= shots.Save(&sheet, QStringLiteral("logo-%1-%2").arg(QString::fromLatin1(names[i]), shots.tag()));
        }

        bool erasingShot = false;
        rig.onSleep = [&](int ms) {
            if (ms != NV_ERASE_WAIT_MS || erasingShot)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CPrograss*>(w); dlg && dlg->isVisible())
                    erasingShot = shots.SaveOnScreen(dlg, QStringLiteral("logo-upload-erasing-%1").arg(shots.tag()));
        };
        ok &= rig.Go(rig.IndexOf<CPage3Upload>());
        rig.Find<CPage3Upload>()->OnUpload();
        rig.onSleep = nullptr;
        return ok && erasingShot;
    });
}
