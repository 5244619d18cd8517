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

class AirvaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.Start());
        tree.reset(new MockDeviceTree());
        tree->AddUsbSerial("ttyACM0", "1c8a", "3a05", module.Path());
    }
    void TearDown() override
    {
        tree.reset();
        module.Stop();
    }

    WifiModuleHandler& Module() { return module.Module(); }
    std::string Sent() { return Str(module.Link().Recorder().Received()); }
    void ClearSent() { module.Link().Recorder().Clear(); }

    // Texts of the message boxes shown so far.
    std::vector<QString> Boxes() const
    {
        std::vector<QString> out;
        for (const auto& r : boxes.Records())
            out.push_back(r.text);
        return out;
    }
    bool AllCaptionsNotice() const
    {
        for (const auto& r : boxes.Records())
            if (r.caption != "Notice")
                return false;
        return true;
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

    WifiModuleDouble module;
    std::unique_ptr<MockDeviceTree> tree;
    MessageBoxRecorder boxes;
};
