// The streamed transfer over a scripted link: which blocks count as sent,
// how each kind of link fails, and the end waits.
#include "delay.h"
#include "fwstream.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;

// A link that takes blocks as scripted: Send number n returns result[n]
// (the full length when the script has no entry).
class ScriptedLink : public FwStreamLink {
public:
    std::map<int, int> result;  // send index -> return value (-1 for "len")
    bool drainOk = true;
    int error = 0;
    Bytes taken;
    int sends = 0;

    int Send(const uint8_t* data, int len) override
    {
        int n = sends++;
        auto it = result.find(n);
        int r = it == result.end() ? len : it->second;
        if (r > 0)
            taken.insert(taken.end(), data, data + r);
        return r;
    }
    bool Drain() override { return drainOk; }
    int LastError() const override { return error; }

    // Call n of Acknowledged returns -1 when n == failAt, 1 from n == ackAt
    // on (ackAt -1: never), else 0.
    int ackAt = 0;
    int failAt = -1;
    std::vector<int> ackIdle; // idleMs of each call
    int Acknowledged(int idleMs) override
    {
        const int n = int(ackIdle.size());
        ackIdle.push_back(idleMs);
        return n == failAt ? -1 : ackAt >= 0 && n >= ackAt ? 1 : 0;
    }
};

struct Recorded : FwStreamEvents {
    std::vector<int> progress;
    std::vector<int> sizeTexts;
    int linkDoneAfterProgress = -1;
    void OnProgress(int p) override { progress.push_back(p); }
    void OnSizeText(int b) override { sizeTexts.push_back(b); }
    void OnLinkDone() override { linkDoneAfterProgress = int(progress.size()); }
};

Bytes Packet(int n)
{
    Bytes p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = uint8_t(i * 31 + 7);
    return p;
}

struct FailCase {
    const char* name;
    FwLinkKind kind;
    std::map<int, int> result;
    bool drainOk;
    int error;
    FwStreamStatus status;
    int sentBlocks; // blocks counted as sent
};

TEST(FwStream, NoBlockCountsUnlessTheLinkTookAllOfIt)
{
    const int total = 5 * 4096 + 100; // several blocks of both sizes
    const FailCase cases[] = {
        {"serial short write", FW_LINK_SERIAL, {{3, 1000}}, true, ETIMEDOUT, FW_STREAM_NOT_READY, 3},
        {"serial nothing taken", FW_LINK_SERIAL, {{0, 0}}, true, ETIMEDOUT, FW_STREAM_NOT_READY, 0},
        {"serial drain stalls", FW_LINK_SERIAL, {}, false, ETIMEDOUT, FW_STREAM_NOT_READY, 11},
        {"port short write", FW_LINK_PORT, {{5, 2047}}, true, EIO, FW_STREAM_WRITE_ERROR, 5},
        {"port time-out", FW_LINK_PORT, {{2, 0}}, true, ETIMEDOUT, FW_STREAM_WRITE_ERROR, 2},
        {"port drain fails", FW_LINK_PORT, {}, false, EIO, FW_STREAM_WRITE_ERROR, 11},
        {"network send 0", FW_LINK_NETWORK, {{2, 0}}, true, 0, FW_STREAM_NET_ERROR, 2},
        {"network send negative", FW_LINK_NETWORK, {{1, -1}}, true, 0, FW_STREAM_NET_ERROR, 1},
        {"network partial", FW_LINK_NETWORK, {{4, 4000}}, true, 0, FW_STREAM_NET_ERROR, 4},
    };
    int sleeps = 0;
    ScopedDelayHook hook([&](int) { ++sleeps; });
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        sleeps = 0;
        ScriptedLink link;
        link.result = c.result;
        link.drainOk = c.drainOk;
        link.error = c.error;
        Recorded ev;
        const Bytes p = Packet(total);
        FwStreamResult r = RunFwStream(p.data(), total, c.kind, link, ev, nullptr);
        const int block = c.kind == FW_LINK_NETWORK ? 4096 : 2048;
        const int sent = std::min(total, c.sentBlocks * block);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.sent, sent);
        EXPECT_EQ(g_nFwBytesSent.load(), sent);
        if (c.status == FW_STREAM_WRITE_ERROR) {
            EXPECT_EQ(r.error, c.error);
        }
        // A failed send is never repeated.
        EXPECT_EQ(link.sends, c.drainOk ? c.sentBlocks + 1 : c.sentBlocks);
        // Progress never passes what was sent, and nothing after the
        // failure: no size text, no end waits, no hand-back of the link.
        ASSERT_FALSE(ev.progress.empty() && sent > 0);
        if (!ev.progress.empty()) {
            EXPECT_EQ(ev.progress.back(), sent);
        }
        EXPECT_TRUE(c.drainOk ? ev.sizeTexts.empty() : ev.sizeTexts.size() == 1u);
        EXPECT_EQ(ev.linkDoneAfterProgress, -1);
        EXPECT_EQ(sleeps, 0);
    }
}

TEST(FwStream, CompleteTransferAndEndWaits)
{
    const struct {
        const char* name;
        FwLinkKind kind;
        int total;
        int block;
        int waits;
        int firstWait; // progress after the first wait, relative to total
        int lastWait;
        int linkDoneAt; // progress reports before OnLinkDone
    } cases[] = {
        {"serial", FW_LINK_SERIAL, 0x1400A, 2048, 16, 1, 19201, 41},
        {"port", FW_LINK_PORT, 0xC00A, 2048, 16, 1, 19201, 25},
        {"network", FW_LINK_NETWORK, 0x1400A, 4096, 256, 1 + 4096, 20401 + 4096, 21 + 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> waits;
        std::mutex m;
        ScopedDelayHook hook([&](int ms) {
            std::lock_guard<std::mutex> lock(m);
            waits.push_back(ms);
        });
        ScriptedLink link;
        Recorded ev;
        const Bytes p = Packet(c.total);
        FwStreamResult r = RunFwStream(p.data(), c.total, c.kind, link, ev, nullptr);
        EXPECT_EQ(r.status, FW_STREAM_OK);
        EXPECT_EQ(link.taken, p);
        const int blocks = (c.total + c.block - 1) / c.block;
        EXPECT_EQ(link.sends, blocks);
        ASSERT_EQ(int(ev.progress.size()), blocks + c.waits);
        EXPECT_EQ(ev.progress[size_t(blocks - 1)], c.total);
        EXPECT_EQ(ev.progress[size_t(blocks)], c.total + c.firstWait);
        EXPECT_EQ(ev.progress.back(), c.total + c.lastWait);
        EXPECT_EQ(ev.sizeTexts, std::vector<int>{c.total});
        EXPECT_EQ(ev.linkDoneAfterProgress, c.linkDoneAt);
        ASSERT_EQ(int(waits.size()), c.waits);
        EXPECT_EQ(waits.front(), c.total * 2 / 20480);
    }
}

// On the network the packet counts as taken only once the printer has
// acknowledged it: looked for after each end wait (look 0 follows the first
// wait), waited for after the last one (look 256), never asked again once
// acknowledged.
TEST(FwStream, NetworkCompletesOnlyWhenThePrinterAcknowledgedEverything)
{
    const struct {
        const char* name;
        FwLinkKind kind;
        int ackAt;
        int failAt;
        FwStreamStatus status;
        int looks; // calls of Acknowledged
    } cases[] = {
        {"acknowledged after the third wait, reset later", FW_LINK_NETWORK, 2, 3, FW_STREAM_OK, 3},
        {"reset before everything was acknowledged", FW_LINK_NETWORK, -1, 4, FW_STREAM_NET_ERROR, 5},
        {"acknowledged while waiting after the last wait", FW_LINK_NETWORK, 256, -1, FW_STREAM_OK, 257},
        {"nothing more acknowledged after the last wait", FW_LINK_NETWORK, -1, -1, FW_STREAM_NET_ERROR, 257},
        {"serial link is not asked", FW_LINK_SERIAL, -1, 0, FW_STREAM_OK, 0},
    };
    const int total = 3 * 4096 + 10;
    const Bytes p = Packet(total);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int sleeps = 0;
        ScopedDelayHook hook([&](int) { ++sleeps; });
        ScriptedLink link;
        link.ackAt = c.ackAt;
        link.failAt = c.failAt;
        Recorded ev;
        FwStreamResult r = RunFwStream(p.data(), total, c.kind, link, ev, nullptr);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.sent, total);
        ASSERT_EQ(int(link.ackIdle.size()), c.looks);
        for (int i = 0; i < c.looks; ++i)
            EXPECT_EQ(link.ackIdle[size_t(i)], i < 256 ? 0 : FW_NET_ACK_IDLE_MS) << i;
        // Every end wait is made, unless the link failed after one of them.
        const int waits = c.kind != FW_LINK_NETWORK ? 16 : c.status == FW_STREAM_OK ? 256 : std::min(c.looks, 256);
        EXPECT_EQ(sleeps, waits);
        const int blocks = (total + (c.kind == FW_LINK_NETWORK ? 4095 : 2047)) / (c.kind == FW_LINK_NETWORK ? 4096 : 2048);
        EXPECT_EQ(int(ev.progress.size()), blocks + waits);
        // The link is handed back only after a complete transfer.
        if (c.kind == FW_LINK_NETWORK) {
            EXPECT_EQ(ev.linkDoneAfterProgress, c.status == FW_STREAM_OK ? blocks + 256 : -1);
        }
    }
}

TEST(FwStream, StopEndsBetweenBlocksAndBetweenWaits)
{
    std::atomic<bool> stop{false};
    ScriptedLink link;
    Recorded ev;
    const Bytes p = Packet(10000);
    int sleeps = 0;
    ScopedDelayHook hook([&](int) {
        if (++sleeps == 3)
            stop = true;
    });
    FwStreamResult r = RunFwStream(p.data(), 10000, FW_LINK_PORT, link, ev, &stop);
    EXPECT_EQ(r.status, FW_STREAM_STOPPED);
    EXPECT_EQ(sleeps, 3);

    stop = true;
    ScriptedLink link2;
    r = RunFwStream(p.data(), 10000, FW_LINK_SERIAL, link2, ev, &stop);
    EXPECT_EQ(r.status, FW_STREAM_STOPPED);
    EXPECT_EQ(link2.sends, 0);
}

} // namespace
