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

class MoltaTest : public ::testing::Test {
protected:
    static constexpr int kPollMs = 3;

    void SetUp() override
    {
        ASSERT_TRUE(module.Start());
        tree.reset(new MockDeviceTree());
        tree->AddUsbSerial("ttyACM0", "1c8a", "3a0d", module.Path());
        FlushRxRing();
        g_bSetComplete = 0;
    }
    void TearDown() override
    {
        tree.reset();
        module.Stop();
    }

    WizFiModuleHandler& Module() { return module.Module(); }
    std::string Sent() { return Str(module.Link().Recorder().Received()); }
    void ClearSent() { module.Link().Recorder().Clear(); }
    void Silence()
    {
        Misbehaviour quiet;
        quiet.silent = true;
        module.Link().SetMisbehaviour(quiet);
    }

    std::vector<QString> Boxes() const
    {
        std::vector<QString> out;
        for (const auto& r : boxes.Records())
            out.push_back(r.text);
        return out;
    }
    std::vector<QString> Captions() const
    {
        std::vector<QString> out;
        for (const auto& r : boxes.Records())
            out.push_back(r.caption);
        return out;
    }

    static void Click(QWidget* dialog, int id)
    {
        auto* b = dialog->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
    }
    template <class W>
    static W* Control(QWidget* dialog, int id)
    {
        W* w = dialog->findChild<W*>(QString::number(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    WizFiModuleDouble module;
    std::unique_ptr<MockDeviceTree> tree;
    MessageBoxRecorder boxes;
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
