// The parser thread against a producer that fills the receive queue in
// random pieces: every decoded setting reaches the window in order and with
// its value and text; stopping and closing the link end the thread.
#include "myqueue.h"
#include "rcvdataprocess.h"
#include "winmsg.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

struct Got {
    unsigned msg;
    quintptr code;
    qintptr value;
    std::string text;

    bool operator==(const Got& o) const
    {
        return msg == o.msg && code == o.code && value == o.value && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << "{msg " << g.msg << ", code " << g.code << ", value " << g.value << ", text \"" << g.text
              << "\"}";
}

class Window : public QObject {
public:
    std::vector<Got> got;

    bool event(QEvent* e) override
    {
        if (const CWinMsgEvent* m = AsWinMsg(e)) {
            got.push_back({m->msg, m->wParam, m->lParam, m->text.toStdString()});
            return true;
        }
        return QObject::event(e);
    }

    // Delivers posted messages until `count` arrived or 30 s passed.
    void WaitFor(std::size_t count)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (got.size() < count && Clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
    }
};

// The text's bytes, then the given bytes.
Bytes Str(const std::string& s, const Bytes& tail)
{
    Bytes b(s.begin(), s.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

struct Sample {
    Bytes bytes;
    bool sent;
    Got expected;
};

// Replies and garbage with the message each gives, written out literally.
const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> s = {
        {{0x37, 0x27, 0x32, 0x34, 0x36, 0x1F, 0x31, 0x00}, true, {0x403, 0xF6, 2, "1"}},
        {{0x37, 0x27, 0x32, 0x35, 0x32, 0x1F, 0x32, 0x30, 0x00}, true, {0x403, 0xFC, 20, ""}},
        {{0x37, 0x27, 0x32, 0x35, 0x30, 0x1F, 0x31, 0x34, 0x34, 0x00}, true, {0x403, 0xFA, 1, "144"}},
        {{0x41, 0x00, 0x27, 0x1F}, false, {}},
        {{0x37, 0x27, 0x31, 0x31, 0x36, 0x1F, 0x32, 0x35, 0x37, 0x00}, true, {0x403, 0x74, 2, ""}},
        {{0x37, 0x27, 0x31, 0x31, 0x36, 0x1F, 0x32, 0x35, 0x00}, false, {}},
        {{0x37, 0x27, 0x32, 0x33, 0x37, 0x1F, 0x00}, true, {0x403, 0xED, -48, ""}},
        {Str("7'255\x1f" "4294967295", {0x00}), true, {0x403, 0xFF, 0xFFFFFFFF, ""}},
        {Str("7'243\x1f" "112", {0x00}), true, {0x403, 0xF3, 2, "12"}},
        {Str("7'246\x1f" + std::string(150, '3'), {0x00}), false, {}}, // over-long: dropped
        {Str("7'245\x1f" "53", {0x00}), true, {0x403, 0xF5, '5', "3"}},
        {Str("7'241\x1f", {0x06, 0x00}), true, {0x403, 0xF1, 6, ""}},
    };
    return s;
}

// The producer side: pushes `stream` in random pieces of 1 to 97 bytes,
// testing the room first as the one producer of the ring must.
void Produce(MyQueue& q, const Bytes& stream, unsigned seed, const std::atomic<bool>& cancel)
{
    std::mt19937 rng(seed);
    std::size_t pos = 0;
    while (pos < stream.size() && !cancel.load()) {
        const int chunk = int(std::min<std::size_t>(rng() % 97 + 1, stream.size() - pos));
        if (q.GetRoom() < chunk) {
            std::this_thread::yield();
            continue;
        }
        for (int i = 0; i < chunk; ++i)
            q.Push(stream[pos++]);
        if (rng() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
    }
}

TEST(RcvDataProcess, RandomPiecesKeepOrderAndValues)
{
    const auto& samples = Samples();
    Bytes stream;
    std::vector<Got> expected;
    std::mt19937 pick(7);
    for (int i = 0; i < 3000; ++i) {
        const Sample& s = samples[pick() % samples.size()];
        stream.insert(stream.end(), s.bytes.begin(), s.bytes.end());
        if (s.sent)
            expected.push_back(s.expected);
    }

    for (unsigned seed : {1u, 2u, 3u}) {
        MyQueue q;
        CQueueReplySource<MyQueue> source(q);
        Window window;
        CRcvDataProcess parser;
        ASSERT_TRUE(parser.Start(&window, &source));
        std::atomic<bool> cancel{false};
        std::thread producer(Produce, std::ref(q), std::cref(stream), seed, std::cref(cancel));
        window.WaitFor(expected.size());
        cancel.store(true);
        producer.join();
        parser.Stop();
        EXPECT_TRUE(parser.HasEnded());
        EXPECT_FALSE(parser.IsRunning());
        QCoreApplication::processEvents();
        ASSERT_EQ(window.got.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(window.got[i], expected[i]) << "seed " << seed << ", message " << i;
    }
}

// A stop request ends the thread while the queue is idle and while a
// producer keeps it busy.
TEST(RcvDataProcess, StopRequestEndsThread)
{
    {
        MyQueue q;
        CQueueReplySource<MyQueue> source(q);
        CRcvDataProcess parser;
        ASSERT_TRUE(parser.Start(nullptr, &source));
        EXPECT_FALSE(parser.HasEnded());
        parser.RequestStop();
        EXPECT_TRUE(parser.WaitEnded(5000));
        EXPECT_FALSE(parser.IsRunning());
        parser.Stop();
    }
    {
        MyQueue q;
        CQueueReplySource<MyQueue> source(q);
        Window window;
        CRcvDataProcess parser;
        ASSERT_TRUE(parser.Start(&window, &source));
        std::atomic<bool> cancel{false};
        Bytes endless;
        for (int i = 0; i < 200000; ++i)
            endless.push_back(BYTE(i % 7 == 0 ? 0x00 : 0x41));
        std::thread producer(Produce, std::ref(q), std::cref(endless), 9u, std::cref(cancel));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        parser.RequestStop();
        EXPECT_TRUE(parser.WaitEnded(5000));
        cancel.store(true);
        producer.join();
        parser.Stop();
    }
}

// Closing the link ends the thread by itself, after it has decoded what was
// waiting.
TEST(RcvDataProcess, ClosedLinkEndsThread)
{
    MyQueue q;
    CQueueReplySource<MyQueue> source(q);
    Window window;
    std::atomic<bool> open{true};
    CRcvDataProcess parser;
    for (BYTE b : Samples()[0].bytes)
        q.Push(b);
    ASSERT_TRUE(parser.Start(&window, &source, [&open] { return open.load(); }));
    window.WaitFor(1);
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0], Samples()[0].expected);
    open.store(false);
    EXPECT_TRUE(parser.WaitEnded(5000));
    EXPECT_FALSE(parser.IsRunning());
}

// A second start replaces the first thread: one consumer only, and each
// reply is delivered once.
TEST(RcvDataProcess, RestartKeepsOneConsumer)
{
    MyQueue q;
    CQueueReplySource<MyQueue> source(q);
    Window window;
    {
        CRcvDataProcess parser;
        EXPECT_FALSE(parser.Start(&window, nullptr));
        ASSERT_TRUE(parser.Start(&window, &source));
        ASSERT_TRUE(parser.Start(&window, &source));
        EXPECT_TRUE(parser.IsRunning());
        for (int i = 0; i < 2; ++i)
            for (BYTE b : Samples()[1].bytes)
                q.Push(b);
        window.WaitFor(2);
        // Leaving the scope stops and joins the running thread.
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(window.got.size(), 2u);
    EXPECT_EQ(window.got[0], Samples()[1].expected);
    EXPECT_EQ(window.got[1], Samples()[1].expected);
}

} // namespace
