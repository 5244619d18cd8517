// Fixture of the Molta dialog tests: the WizFi250 module double on a pty
// behind a mocked USB virtual COM port (ttyACM0 of a Molta printer),
// message boxes recorded, the long pauses shortened and the 10 ms reply
// polls cut to a few milliseconds (the double answers within them).
#pragma once

#include "airvanedialog.h"
#include "airvanefixture.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "wizfi_double.h"

#include <QAbstractButton>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class MoltaTest : public ModuleDialogTest<WizFiModuleDouble> {
protected:
    static constexpr int kPollMs = 3;

    MoltaTest() : ModuleDialogTest("3a0d") {}

    void SetUp() override
    {
        ModuleDialogTest::SetUp();
        FlushRxRing();
        g_bSetComplete = 0;
    }

    std::vector<QString> Captions() const
    {
        std::vector<QString> out;
        for (const auto& r : boxes.Records())
            out.push_back(r.caption);
        return out;
    }
};

// Texts the tests compare.
namespace molta_text {
const QString kStartUp = "Please wait until the start-up sound is play, and then click OK button";
const QString kNoPrinter = "Close this dialog. \n\rand then please check a printer or USB cable.";
const QString kListWait = "Click OK button and \n\rPlease wait while the AP list is preparing.";
const QString kSetWait = "Click OK button and \n\rPlease wait while the AP Setting is updating.";
const QString kComplete =
    "Set Complete! \n\r Please disconnect USB cable from printer.\n\rTurn off the printer and turn it on again.";
const QString kFailed = "Setup is failed!\n\r Please check network values and printer status.";
const QString kFailedCount = "Setup is failed!\n\rPlease check network values and printer status.";
} // namespace molta_text
