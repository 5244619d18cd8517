// The dialog ends while the printer's replies are still arriving: the link
// is closed, the parser is stopped and joined, and nothing reports to the
// dialog after it is gone.
#include "usetuprig.h"

#include "logging.h"
#include "ports.h"
#include "usersetup2dlg.h"

#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>

namespace {

// The parser threads' own start and end traces while the object lives, in
// the order they came: 'S' for a start, 'E' for an end. Other traces are
// dropped.
class ParserTraces {
public:
    ParserTraces()
    {
        s_current = this;
        s_category = lcTavroTool().categoryName(); // known before the filter runs
        m_prevHandler = qInstallMessageHandler(&ParserTraces::Take);
        s_prevFilter = QLoggingCategory::installFilter(&ParserTraces::TurnOn);
    }
    ~ParserTraces()
    {
        QLoggingCategory::installFilter(s_prevFilter);
        qInstallMessageHandler(m_prevHandler);
        s_current = nullptr;
    }
    std::string Order() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }

private:
    static void Take(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        ParserTraces* self = s_current;
        if (!self)
            return;
        const char mark = text.contains("Start Rcv Data Process Thread")       ? 'S'
                          : text.contains("Terminate Rcv Data Process Thread") ? 'E'
                                                                                : 0;
        if (!mark)
            return;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_order += mark;
    }

    // The program's traces are on while the object lives.
    static void TurnOn(QLoggingCategory* category)
    {
        if (s_prevFilter) // not yet known while the filter is being installed
            s_prevFilter(category);
        if (qstrcmp(category->categoryName(), s_category) == 0)
            category->setEnabled(QtDebugMsg, true);
    }

    static std::atomic<ParserTraces*> s_current;
    static QLoggingCategory::CategoryFilter s_prevFilter;
    static const char* s_category;
    QtMessageHandler m_prevHandler = nullptr;
    mutable std::mutex m_mutex;
    std::string m_order;
};
std::atomic<ParserTraces*> ParserTraces::s_current{nullptr};
QLoggingCategory::CategoryFilter ParserTraces::s_prevFilter = nullptr;
const char* ParserTraces::s_category = nullptr;

enum EndBy { END_EXIT, END_ESCAPE, END_DELETE };

void RunAndEnd(RigLink link, EndBy end)
{
    UsetupRig rig(link, MODEL_TAVRO67);
    rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
    Misbehaviour slow;
    slow.splitChunk = 3;
    slow.splitGapMs = 2;
    rig.dbl.SetMisbehaviour(slow);

    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    Click(dlg.get(), IDC_GET_VALUE);
    // Let a few replies in, not all.
    ASSERT_TRUE(WaitFor([&] { return !rig.dbl.Recorder().Sent().empty(); }, 3000));
    QCoreApplication::processEvents();

    switch (end) {
    case END_EXIT:
        if (link == RIG_PARALLEL) {
            // The poll cycle holds EXIT; the close box still ends the dialog.
            EXPECT_FALSE(Button(dlg.get(), IDC_EXIT)->isEnabled());
            dlg->close();
        } else {
            Click(dlg.get(), IDC_EXIT);
        }
        break;
    case END_ESCAPE:
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        break;
    case END_DELETE:
        break;
    }
    if (end != END_DELETE) {
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_FALSE(dlg->ParserRunning());
    }
    dlg.reset();
    // Late replies and queued notices find no dialog.
    QTest::qWait(30);
    EXPECT_EQ(g_Ports.m_hNotifyWnd.load(), nullptr);
    EXPECT_FALSE(g_Ports.m_bOpen.load());
    EXPECT_FALSE(g_Ports.WatchThreadStarted());
}

} // namespace

TEST(UserSetupThreads, EndWhileRepliesArrive)
{
    for (RigLink link : {RIG_SERIAL, RIG_USB, RIG_NETWORK, RIG_PARALLEL}) {
        for (EndBy end : {END_EXIT, END_ESCAPE, END_DELETE}) {
            SCOPED_TRACE(std::string(RigLinkName(link)) + " end " + std::to_string(end));
            RunAndEnd(link, end);
        }
    }
}

// Get Value twice in a row on a serial link: the second starts a fresh
// parser only after the first has ended, and the values still arrive.
TEST(UserSetupThreads, RepeatedGetValue)
{
    ParserTraces traces;
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    for (int i = 0; i < 3; ++i)
        Click(dlg.get(), IDC_GET_VALUE);
    // One parser at a time: each start follows the end of the one before.
    ASSERT_TRUE(WaitFor([&] {
        const std::string order = traces.Order();
        return std::count(order.begin(), order.end(), 'S') == 4;
    }));
    EXPECT_EQ(traces.Order(), "SESESES");
    ASSERT_TRUE(WaitFor([&] { return TextOf(dlg.get(), 1025) == "12345678"; }, 5000));
    EXPECT_TRUE(dlg->ParserRunning());
    Click(dlg.get(), IDC_EXIT);
    EXPECT_FALSE(dlg->ParserRunning());
    EXPECT_EQ(traces.Order(), "SESESESE");
}
