// Renders the user setup dialog into PNG files for a visual check:
//   usersetup_screenshots <output folder> <tag>
// for models 5 and 6, once as it opens and once after Get Value from the
// printer double on a serial pty. The language follows the locale of the
// process (LC_ALL=ko_KR.UTF-8 for Korean). No network traffic is made.
#include "usetuprig.h"

#include "ports.h"
#include "screenshots.h"
#include "select.h"
#include "usersetup2dlg.h"

int main(int argc, char* argv[])
{
    return RunScreenshots(argc, argv, [](Screenshots& shots) {
        bool ok = true;
        for (int model : {MODEL_TAVRO63, MODEL_TAVRO67}) {
            UsetupRig rig(RIG_SERIAL, model);
            g_strConnBrief =
                QStringLiteral("TAVRO%1 - ttyS0\r\nBaud : 115200\r\n").arg(model == MODEL_TAVRO63 ? 63 : 67);
            rig.handler->SetTable(UsetupRig::FullTable(model));
            auto dlg = rig.Open(true);
            const QString base = QStringLiteral("usersetup-model%1-%2").arg(model).arg(shots.tag());
            shots.Save(dlg.get(), base + "-open");
            ok &= rig.GetValue(*dlg, "12345678");
            shots.Save(dlg.get(), base + "-values");
            dlg->reject();
        }
        return ok;
    });
}
