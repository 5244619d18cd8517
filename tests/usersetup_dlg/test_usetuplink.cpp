// The widget-free parts of the user setup's exchanges: the test print and
// self test streams, the hand-over of received blocks to the parser's queue,
// the USB reopening schedule, and the double's own user-setting parser.
#include "linktest.h"
#include "mockdevtree.h"
#include "paraportctl.h"
#include "ports.h"
#include "testprint.h"
#include "usersetting_handler.h"
#include "usetuplink.h"

#include "delay.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

size_t Total(const UsetupChunks& chunks)
{
    size_t n = 0;
    for (const auto& c : chunks)
        n += c.size();
    return n;
}

} // namespace

TEST(TestPrintStreams, ChunksAndBytes)
{
    const UsetupChunks en = TestPrintChunks(false);
    ASSERT_EQ(en.size(), 31u);
    EXPECT_EQ(Total(en), 360u);
    EXPECT_EQ(en[0], (UsetupChunk{0x1B, 0x40}));
    const char title[] = "USER SETUP UTILITY TEST PRINT!\n";
    EXPECT_EQ(en[1], UsetupChunk(title, title + sizeof title)); // with its 00
    EXPECT_EQ(en[2], (UsetupChunk{0x1D, 0x28, 0x4E, 0x02, 0x00, 0x30, 0x32}));
    EXPECT_EQ(en[3], (UsetupChunk{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x00}));
    EXPECT_EQ(en[4], (UsetupChunk{0x1D, 0x28, 0x4E, 0x02, 0x00, 0x30, 0x31}));
    EXPECT_EQ(en[22], (UsetupChunk{0x0A, 0x00}));
    ASSERT_EQ(en[23].size(), 128u);
    EXPECT_EQ(en[23].front(), 0x80);
    EXPECT_EQ(en[23].back(), 0xFF);
    EXPECT_EQ(en[25], (UsetupChunk{0x1B, 0x40}));
    EXPECT_EQ(en.back(), (UsetupChunk{0x1D, 0x56, 0x42, 0x00}));

    const UsetupChunks ko = TestPrintChunks(true);
    ASSERT_EQ(ko.size(), 32u);
    EXPECT_EQ(Total(ko), 397u);
    const UsetupChunk korean = {0xC7, 0xD1, 0xB1, 0xDB, 0xC3, 0xE2, 0xB7, 0xC2, 0xC5, 0xD7, 0xBD, 0xBA, 0xC6,
                                0xAE, 0x20, 0xF9, 0xD3, 0xED, 0xAD, 0x20, 0xC7, 0xD1, 0xB1, 0xDB, 0x20, 0x30,
                                0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x0A, 0x00};
    EXPECT_EQ(ko[27], korean);
    // Apart from the Korean line the two pages are the same.
    UsetupChunks without = ko;
    without.erase(without.begin() + 27);
    EXPECT_EQ(without, en);

    const UsetupChunks self = SelfTestChunks();
    EXPECT_EQ(self, (UsetupChunks{{0x1B, 0x40}, {0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x02}, {0x0A}, {0x0A}, {0x0A},
                                  {0x1D, 0x56, 0x42, 0x00}}));
}

// A block that does not fit is dropped whole and logged; what is queued
// stays intact.
TEST(PushReplyBlock, FullQueueDropsTheBlock)
{
    LogCapture log;
    MyQueue q;
    for (int i = 0; i < 4000; ++i)
        q.Push(BYTE(i));
    BYTE block[200];
    std::fill(std::begin(block), std::end(block), 0xAB);
    EXPECT_FALSE(PushReplyBlock(q, block, 200));
    EXPECT_EQ(q.GetSize(), 4000);
    EXPECT_TRUE(PushReplyBlock(q, block, 95));
    EXPECT_EQ(q.GetSize(), 4095);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(q.Pop(), BYTE(i));
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"[UserSetup] Receive queue full, 200 bytes dropped"});

    CParaQueue pq;
    std::vector<BYTE> big(4095, 0x11);
    EXPECT_TRUE(PushReplyBlock(pq, big.data(), 4095));
    EXPECT_FALSE(PushReplyBlock(pq, block, 1));
    EXPECT_EQ(pq.Pop(), 0x11);
    EXPECT_TRUE(PushReplyBlock(pq, block, 1));
}

// While the parser drains the queue, blocks wait for room instead of being
// lost.
TEST(PushReplyBlock, WaitsForTheConsumer)
{
    MyQueue q;
    std::atomic<bool> done{false};
    std::vector<BYTE> seen;
    std::thread consumer([&] {
        while (!done || !q.IsEmpty()) {
            if (q.IsEmpty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            seen.push_back(q.Pop());
        }
    });
    std::vector<BYTE> block(250);
    int queued = 0;
    for (int b = 0; b < 40; ++b) {
        for (int i = 0; i < 250; ++i)
            block[size_t(i)] = BYTE(b * 250 + i);
        queued += PushReplyBlock(q, block.data(), 250) ? 1 : 0;
    }
    done = true;
    consumer.join();
    EXPECT_EQ(queued, 40);
    ASSERT_EQ(seen.size(), 10000u);
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], BYTE(i)) << i;
}

// USB after Set Value: close, 3 s, then five opens with shorter pauses.
TEST(UsetupLink, UsbReopenSchedule)
{
    MockDeviceTree tree; // no printer attached
    std::vector<int> sleeps;
    ScopedDelayHook hook([&](int ms) { sleeps.push_back(ms); });
    CPorts ports;
    ports.m_strPort = "USB";
    ports.m_nModel = MODEL_TAVRO67;
    CParaPortCtl para;
    CUsetupLink link(ports, para);
    EXPECT_FALSE(link.ReopenUsb());
    EXPECT_EQ(sleeps, (std::vector<int>{3000, 500, 400, 300, 200, 100}));
}

TEST(UsetupLink, KindByPortName)
{
    const std::pair<const char*, UsetupLinkKind> cases[] = {
        {"ttyS0", USETUP_LINK_PORT},       {"COM3", USETUP_LINK_PORT},      {"USB", USETUP_LINK_PORT},
        {"FILE", USETUP_LINK_PORT},        {"lp0", USETUP_LINK_PARALLEL},   {"LPT1", USETUP_LINK_PARALLEL},
        {"ETHERNET_II", USETUP_LINK_NETWORK},
    };
    for (auto [name, kind] : cases)
        EXPECT_EQ(UsetupLinkKindOf(name), kind) << name;
    EXPECT_TRUE(UsetupPortReplies("ttyUSB0"));
    EXPECT_TRUE(UsetupPortReplies("USB"));
    EXPECT_FALSE(UsetupPortReplies("FILE"));
}

// The double's own reading of the protocol: frames split anywhere, the
// setting mode, the reply forms, print jobs.
TEST(UserSettingHandler, ParsesFramesAndAnswersQueries)
{
    UserSettingHandler h;
    Bytes reply;
    const Bytes stream = {
        0x1D, 0x28, 0x45, 0x07, 0x00, 0x05, 0xFA, 0x0A, 0x00, 0x03, 0x02, 0x00,   // set outside the mode
        0x1D, 0x28, 0x45, 0x03, 0x00, 0x01, 'I', 'N',                             // enter
        0x1D, 0x28, 0x45, 0x11, 0x00, 0x05, 0xC0, 0x05, 'A', 'B', 'C', 'D', 'E',  // serial number
        0xFA, 0x2C, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x04,                     // margin 300, custom FFFF
        0x1D, 0x28, 0x45, 0x04, 0x00, 0x02, 'O', 'U', 'T',                        // leave
        0x1D, 0x61, 0x00,                                                         // GS a 0
        0x1D, 0x28, 0x45, 0x02, 0x00, 0x06, 0xFA,                                 // query margin
        0x1D, 0x28, 0x45, 0x02, 0x00, 0x06, 0xE9,                                 // query: nothing known
        0x1B, 0x40, 0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x02, 0x0A, 0x1D, 0x56, 0x42, 0x00, // self test
        0x00, 0x00,
    };
    h.OnConnect(0);
    for (uint8_t b : stream)
        h.OnBytes(&b, 1, &reply);
    EXPECT_EQ(h.RefusedSets(), 1);
    EXPECT_EQ(h.EnterCount(), 1);
    EXPECT_EQ(h.ExitCount(), 1);
    EXPECT_EQ(h.MalformedFrames(), 0);
    EXPECT_EQ(h.GsA0Count(), 1);
    EXPECT_EQ(h.GetTable(), (UserSettingHandler::Table{
                                {0xC0, {'A', 'B', 'C', 'D', 'E'}}, {0xFA, {0x2C, 0x01}}, {0xFF, {0xFF, 0xFF, 0, 0}}}));
    EXPECT_EQ(reply, (Bytes{0x37, 0x27, '2', '5', '0', 0x1F, '1', '4', '4', 0x00}));
    EXPECT_EQ(h.Queries(), (std::vector<uint8_t>{0xFA, 0xE9}));
    ASSERT_EQ(h.Jobs().size(), 1u);
    EXPECT_TRUE(h.Jobs()[0].selfTest);
    EXPECT_EQ(h.LooseBytes(), (Bytes{0x00, 0x00}));

    // Reply data by setting, as the printer reports it.
    const struct {
        uint8_t query;
        Bytes value;
        const char* data;
    } forms[] = {
        {0x74, {0x01, 0x01}, "257"}, {0x76, {0x46, 0x00}, "70"},   {0xE9, {0x01, 0x20}, "132"},
        {0xED, {0x01, 0x0A}, "0"},   {0xEE, {0x02, 0x00}, "0"},    {0xF1, {0x06, 0x00}, "\x06"},
        {0xF1, {0x00, 0x00}, "0"},   {0xF2, {0x00, 0x0C}, "112"},  {0xF5, {0x00, 0x03}, "03"},
        {0xFA, {0x00, 0x02}, "20"},  {0xFC, {'0', '4'}, "04"},     {0xFF, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
    };
    for (const auto& f : forms)
        EXPECT_EQ(UserSettingHandler::ReplyData(f.query, f.value).value_or("<none>"), f.data) << int(f.query);
    EXPECT_FALSE(UserSettingHandler::ReplyData(0xCC, {0x02, 0x00}));
}
