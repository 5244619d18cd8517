// The dialog ends while the printer's replies are still arriving: the link
// is closed, the parser is stopped and joined, and nothing reports to the
// dialog after it is gone.
#include "usetuprig.h"

#include "logging.h"
#include "messages.h"
#include "ports.h"
#include "usersetup2dlg.h"
#include "usetupframe.h"

#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <string>

// Thread starts can be made to fail, as on a system out of threads: while
// armed, the next starts from the arming thread get EAGAIN (std::thread then
// throws std::system_error). Every other start goes to the real function.
namespace {
std::atomic<int> g_failStarts{0};
std::atomic<pthread_t> g_failStartsFrom{};
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (g_failStarts.load() > 0 && pthread_equal(pthread_self(), g_failStartsFrom.load())) {
        --g_failStarts;
        return EAGAIN;
    }
    return real(thread, attr, start, arg);
}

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

// The next thread start from this thread fails while the object lives.
class ThreadStartFailure {
public:
    ThreadStartFailure()
    {
        g_failStartsFrom = pthread_self();
        g_failStarts = 1;
    }
    ~ThreadStartFailure() { g_failStarts = 0; }
    bool Used() const { return g_failStarts.load() == 0; }
};

template <size_t N>
Bytes ToBytes(const std::array<BYTE, N>& a)
{
    return Bytes(a.begin(), a.end());
}

// The 25 query frames of a parallel Get Value, back to back.
Bytes ParallelQueries()
{
    Bytes out;
    for (BYTE code : kQueryListParallelNet)
        out = Cat({out, ToBytes(MakeQueryFrame(code))});
    return out;
}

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

// Get Value on a parallel port, SELF TEST inside its poll cycle (which gives
// Get Value and Set Value back), then Set Value whose pause outlasts the
// cycle; then Get Value, SELF TEST inside that cycle and, with the printer
// gone silent, Get Value again inside the same cycle. The port has one user
// at a time: no button comes back while a link job runs, the cycle's 00 tail
// goes out once, after the frames of the exchange that held it, and SELF
// TEST is back once everything has ended.
TEST(UserSetupThreads, ParallelPollCycleWaitsForTheLinkJobs)
{
    UsetupRig rig(RIG_PARALLEL, MODEL_TAVRO67);
    rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    const std::vector<int> buttons = {IDC_GET_VALUE, IDC_SET_VALUE,       IDC_TEST_PRINT,
                                      IDC_EXIT,      IDC_DEFAULT_SETTING, IDC_SELF_TEST};
    DoubleRecorder& wire = rig.dbl.Recorder();
    auto receivedSince = [&](size_t from, size_t n) {
        WaitFor([&] { return wire.Received().size() >= from + n; }, 3000);
        const Bytes all = wire.Received();
        return Bytes(all.begin() + long(std::min(from, all.size())), all.end());
    };

    ASSERT_TRUE(rig.GetValue(*dlg, "12345678"));
    ASSERT_FALSE(Button(dlg.get(), IDC_EXIT)->isEnabled()) << "the poll cycle runs";
    Click(dlg.get(), IDC_SELF_TEST);
    ASSERT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE}));
    ASSERT_FALSE(Button(dlg.get(), IDC_EXIT)->isEnabled()) << "still inside the cycle";

    {
        SCOPED_TRACE("Set Value inside the cycle");
        Type(dlg.get(), 1063, "10");
        // The printer's pause after the set frames is held on the link thread.
        AnswerProbe hold(dlg.get());
        ScopedDelayHook holdSettle([&](int ms) {
            if (ms == USETUP_PARALLEL_SETTLE_MS)
                hold.Reach();
        });
        const size_t from = wire.Received().size();
        Click(dlg.get(), IDC_SET_VALUE);
        ASSERT_TRUE(WaitFor([&] { return hold.Reached(); }, 5000));
        bool enabledMeanwhile = false;
        WaitFor(
            [&] {
                enabledMeanwhile = enabledMeanwhile || AnyEnabled(dlg.get(), buttons);
                return false;
            },
            USETUP_POLL_FIRST_MS + 4 * USETUP_POLL_NEXT_MS); // past the end the cycle had
        // A click that reaches a handler anyway starts nothing beside the job.
        dlg->OnBnClickedGetValue();
        dlg->OnBnClickedSelfTest();
        dlg->OnBnClickedTestPrint();
        hold.Release();
        EXPECT_FALSE(enabledMeanwhile);
        EXPECT_GE(hold.AnswerMs(), 0);
        EXPECT_LT(hold.AnswerMs(), 250);
        ASSERT_TRUE(WaitFor([&] { return AllEnabled(dlg.get(), buttons); }, 5000));
        ASSERT_EQ(rig.handler->SetFrames().size(), 1u);
        const Bytes expected = Cat({ToBytes(USETUP_ENTER), rig.handler->SetFrames()[0], ToBytes(USETUP_EXIT),
                                    ToBytes(USETUP_GS_A0)});
        EXPECT_EQ(receivedSince(from, expected.size()), expected);
        EXPECT_EQ(rig.handler->ExitCount(), 1);
    }
    {
        SCOPED_TRACE("Get Value inside the cycle of another, the printer silent");
        const size_t queried = rig.handler->Queries().size();
        Click(dlg.get(), IDC_GET_VALUE);
        ASSERT_TRUE(WaitFor([&] { return Button(dlg.get(), IDC_SELF_TEST)->isEnabled(); }, 10000));
        ASSERT_EQ(rig.handler->Queries().size(), queried + kQueryListParallelNet.size());
        Click(dlg.get(), IDC_SELF_TEST);
        ASSERT_TRUE(Button(dlg.get(), IDC_GET_VALUE)->isEnabled());
        ASSERT_FALSE(Button(dlg.get(), IDC_EXIT)->isEnabled()) << "still inside the cycle";

        Misbehaviour silent;
        silent.silent = true;
        rig.dbl.SetMisbehaviour(silent);
        const size_t from = wire.Received().size();
        Click(dlg.get(), IDC_GET_VALUE);
        // Each read waits its whole bound: the queries outlast the cycle.
        bool enabledMeanwhile = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                enabledMeanwhile = enabledMeanwhile || AnyEnabled(dlg.get(), buttons);
                return rig.handler->Queries().size() == queried + 2 * kQueryListParallelNet.size();
            },
            30000));
        EXPECT_FALSE(enabledMeanwhile);
        ASSERT_TRUE(WaitFor([&] { return AllEnabled(dlg.get(), buttons); }, 15000)) << "the last cycle ends";
        const Bytes expected = Cat({ToBytes(USETUP_GS_A0), ParallelQueries(), ToBytes(USETUP_PARALLEL_TAIL)});
        EXPECT_EQ(receivedSince(from, expected.size()), expected);
    }
    EXPECT_EQ(rig.boxes.Count(), 0u);
    Click(dlg.get(), IDC_EXIT);
    EXPECT_FALSE(dlg->isVisible());
}

// A link thread that cannot be started: the exchange takes its failure path
// (its message and the lock-down) and the dialog goes on; SELF TEST keeps
// its state.
TEST(UserSetupThreads, LinkThreadThatCannotStartFailsTheExchange)
{
    struct Case {
        const char* name;
        int button;
        int message;
    };
    const Case cases[] = {
        {"Get Value", IDC_GET_VALUE, MSG_RECEIVE_THREAD_ERROR},
        {"Set Value", IDC_SET_VALUE, MSG_WRITE_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsetupRig rig(RIG_PARALLEL, MODEL_TAVRO67);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        Type(dlg.get(), 1063, "10");
        bool used = false;
        {
            ThreadStartFailure failure;
            Click(dlg.get(), c.button);
            used = failure.Used();
        }
        ASSERT_TRUE(used) << "no thread start was refused";
        const auto records = rig.boxes.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].index, c.message);
        for (int id : LockDownSet())
            EXPECT_FALSE(Ctl(dlg.get(), id)->isEnabled()) << id;
        EXPECT_TRUE(Button(dlg.get(), IDC_SELF_TEST)->isEnabled());
        EXPECT_TRUE(dlg->isVisible());
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
    }
}
