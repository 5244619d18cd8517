// Fixture of the Airvane tests: the wireless module double on a pty behind a
// mocked USB virtual COM port (ttyACM0 of a Tavro printer), message boxes
// recorded, and the long pauses shortened while the 10 ms reply polls keep
// their real time (the double answers within them).
#pragma once

#include "airvanedialog.h"
#include "delay.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "wifimodule_double.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <QString>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::string Str(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// The pauses the code asked for, each cut short: 10 ms polls stay real
// (pollMs), the parser's 100 ms wait goes, the rest take at most 50 ms so
// the double's answers are in before the ring is flushed.
class ShortPauses {
public:
    explicit ShortPauses(int pollMs = 10)
        : m_hook([this, pollMs](int ms) {
              {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_asked.push_back(ms);
              }
              int real = ms == 10 ? pollMs : ms == 100 ? 0 : std::min(ms, 50);
              if (real > 0)
                  std::this_thread::sleep_for(std::chrono::milliseconds(real));
          })
    {
    }
    // The pauses asked for other than the reply polls and the parser's wait.
    std::vector<int> LongPauses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        for (int ms : m_asked)
            if (ms != 10 && ms != 100)
                out.push_back(ms);
        return out;
    }
    int Count(int ms) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(std::count(m_asked.begin(), m_asked.end(), ms));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_asked;
    ScopedDelayHook m_hook;
};

// Texts the Tavro dialog tests compare.
namespace tavro_text {
const QString kSetWait = "Click OK button and \n\rPlease wait while the AP Setting is updating.";
const QString kComplete =
    "Set Complete! \n\r Please disconnect USB cable from printer.\n\rTurn off the printer and turn it on again.";
const QString kFailed = "Setup is failed!\n\r Please check network values and printer status.";
} // namespace tavro_text

// A module double (Double) on a pty behind a mocked ttyACM0 with the given
// USB product id, message boxes recorded, and the dialog's controls found
// by id.
template <class Double>
class ModuleDialogTest : public ::testing::Test {
protected:
    explicit ModuleDialogTest(const char* productId) : m_productId(productId) {}

    void SetUp() override
    {
        ASSERT_TRUE(module.Start());
        tree.reset(new MockDeviceTree());
        tree->AddUsbSerial("ttyACM0", "1c8a", m_productId, module.Path());
    }
    void TearDown() override
    {
        tree.reset();
        module.Stop();
    }

    auto& Module() { return module.Module(); }
    std::string Sent() { return Str(module.Link().Recorder().Received()); }
    void ClearSent() { module.Link().Recorder().Clear(); }
    // The module stops answering.
    void Silence()
    {
        Misbehaviour quiet;
        quiet.silent = true;
        module.Link().SetMisbehaviour(quiet);
    }

    // Texts of the message boxes shown so far.
    std::vector<QString> Boxes() const { return boxes.Texts(); }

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

    Double module;
    std::unique_ptr<MockDeviceTree> tree;
    MessageBoxRecorder boxes;

private:
    const char* m_productId;
};

class AirvaneTest : public ModuleDialogTest<WifiModuleDouble> {
protected:
    AirvaneTest() : ModuleDialogTest("3a05") {}

    // The address controls and the socket port.
    static void FillAddresses(QWidget* dialog, const QString& ip, const QString& subnet, const QString& gateway,
                              const QString& port)
    {
        Control<QLineEdit>(dialog, IDC_IP_ADDRESS)->setText(ip);
        Control<QLineEdit>(dialog, IDC_SUBNET_MASK)->setText(subnet);
        Control<QLineEdit>(dialog, IDC_GATEWAY)->setText(gateway);
        Control<QLineEdit>(dialog, IDC_SOCKET_PORT)->setText(port);
    }

    // The setting button (setId) with the settings filled in: a silent
    // module fails the setup; a port gone away gives commError, sends
    // nothing and leaves the button off.
    void CheckSilentAndGone(QWidget* dialog, int setId, const QString& commError)
    {
        {
            SCOPED_TRACE("silent module");
            boxes.Clear();
            Silence();
            ShortPauses pauses(1);
            Click(dialog, setId);
            EXPECT_EQ(Boxes(), (std::vector<QString>{tavro_text::kSetWait, tavro_text::kFailed}));
        }
        {
            SCOPED_TRACE("port gone");
            boxes.Clear();
            ClearSent();
            tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
            Click(dialog, setId);
            EXPECT_EQ(Boxes(), std::vector<QString>{commError});
            EXPECT_FALSE(Control<QAbstractButton>(dialog, setId)->isEnabled());
            EXPECT_EQ(Sent(), "");
        }
    }

    bool AllCaptionsNotice() const
    {
        for (const auto& r : boxes.Records())
            if (r.caption != "Notice")
                return false;
        return true;
    }
};
