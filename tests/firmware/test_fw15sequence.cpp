// The block download's packets and its reply handling: erase packet, blocks
// 40 F0 / 40 F1 with big-endian lengths, addresses and sums, DLE ACK / NAK.
#include "fw15sequence.h"
#include "fwtestimage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the sequence's current packet out, so it can be compared with == or kept after the next
// reply replaces it.
Bytes PacketOf(const CFw15Sequence& s)
{
    return Bytes(s.Packet(), s.Packet() + s.PacketLength());
}

// Hands the reply to OnReplyByte a byte at a time and keeps only the last action other than
// FW15_NONE, so a reply like {0x00, 0x41, 0x10, 0x06} yields the action of its final ACK, and a
// reply that triggers nothing yields FW15_NONE.
CFw15Sequence::Action Feed(CFw15Sequence& s, const Bytes& reply)
{
    CFw15Sequence::Action last = CFw15Sequence::FW15_NONE;
    for (uint8_t b : reply) {
        CFw15Sequence::Action a = s.OnReplyByte(b);
        if (a != CFw15Sequence::FW15_NONE)
            last = a;
    }
    return last;
}

// Adds in 32 bits and keeps the low 16, so carries are dropped: 512 bytes of 0xFF add to 0x1FE00
// and give 0xFE00.
uint16_t DataSum(const Bytes& file, uint32_t from, uint32_t n)
{
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; ++i)
        s += file[from + i];
    return uint16_t(s);
}

const Bytes& File()
{
    // Built on the first call and shared by every test here; at 0x200000 bytes it reaches the end
    // of each area used below.
    static const Bytes f = MakeFwImage(0x200000, "6331", 5);
    return f;
}

TEST(Fw15Sequence, ErasePacketOfEachArea)
{
    const struct {
        int area;
        Bytes erase;
        uint32_t start, end;
        int stepMs;
    } cases[] = {
        {FW15_AREA_PROGRAM, {0x40, 0xF2, 0x20, 0x22, 0, 0, 0, 0, 0, 0}, 0x1D0000, 0x1F0000, 500},
        {FW15_AREA_BOOT, {0x40, 0xF2, 0x22, 0x23, 0, 0, 0, 0, 0, 0}, 0x1F0000, 0x200000, 400},
        {FW15_AREA_FONT, {0x40, 0xF2, 0x1C, 0x1E, 0, 0, 0, 0, 0, 0}, 0x190000, 0x1B0000, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        CFw15Sequence s;
        // Begin builds the erase packet at once, before any reply, and sets Current to the area's
        // first address.
        ASSERT_TRUE(s.Begin(c.area, File()));
        EXPECT_EQ(PacketOf(s), c.erase);
        EXPECT_EQ(s.Current(), c.start);
        EXPECT_EQ(s.End(), c.end);
        EXPECT_EQ(s.Area().eraseStepMs, c.stepMs);
    }
    // EXT_FONT and an index past the known areas are both refused by Begin.
    CFw15Sequence s;
    EXPECT_FALSE(s.Begin(FW15_AREA_EXT_FONT, File()));
    EXPECT_FALSE(s.Begin(7, File()));
}

TEST(Fw15Sequence, FileEndingBeforeTheAreaIsRefused)
{
    CFw15Sequence s;
    // Begin needs the file to reach the area's end: 0x1EFFFF bytes stop one short of the program
    // area's 0x1F0000 and are refused, while exactly 0x1F0000 bytes are taken.
    Bytes shortFile(File().begin(), File().begin() + 0x1EFFFF);
    EXPECT_FALSE(s.Begin(FW15_AREA_PROGRAM, shortFile));
    Bytes exact(File().begin(), File().begin() + 0x1F0000);
    EXPECT_TRUE(s.Begin(FW15_AREA_PROGRAM, exact));
}

TEST(Fw15Sequence, ProgramDownloadIsAcknowledgedBlockByBlock)
{
    CFw15Sequence s;
    ASSERT_TRUE(s.Begin(FW15_AREA_PROGRAM, File()));

    // Literal heads and sums of a few blocks; every block's sum is checked
    // against the file below.
    const struct {
        int index;
        Bytes head;
        uint16_t sum;
    } literal[] = {
        {0, {0x40, 0xF0, 0x02, 0x00, 0x00, 0x1D, 0x00, 0x00}, 0xFED6},
        {1, {0x40, 0xF0, 0x02, 0x00, 0x00, 0x1D, 0x02, 0x00}, 0xFEBD},
        {255, {0x40, 0xF1, 0x02, 0x00, 0x00, 0x1E, 0xFE, 0x00}, 0xFEB3},
    };

    std::vector<Bytes> blocks;
    for (;;) {
        // Each DLE ACK answers the packet just sent: the first acknowledges the erase packet and
        // yields block 0, and the one after the last block yields FW15_FINISHED.
        CFw15Sequence::Action a = Feed(s, {0x10, 0x06});
        if (a == CFw15Sequence::FW15_FINISHED)
            break;
        ASSERT_EQ(a, CFw15Sequence::FW15_SEND);
        blocks.push_back(PacketOf(s));
        // Bounds the loop, so a sequence that never finishes fails here instead of running
        // forever.
        ASSERT_LE(blocks.size(), 256u);
    }
    ASSERT_EQ(blocks.size(), 256u); // 255 blocks 40 F0, then 40 F1 with the last 512 bytes
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Bytes& b = blocks[i];
        // (0x1F0000 - 0x1D0000) / 512 = 256 blocks; block 255 starts at 0x1D0000 + 255 * 512 =
        // 0x1EFE00, the address in its literal head.
        const uint32_t addr = 0x1D0000 + uint32_t(i) * 512;
        // 8 head bytes, 512 data bytes from the file, then 2 sum bytes high byte first; head bytes
        // 2 and 3 (0x02 0x00) are that 512 in big-endian order.
        ASSERT_EQ(b.size(), 522u);
        EXPECT_EQ(b[1], i + 1 < blocks.size() ? 0xF0 : 0xF1) << i;
        EXPECT_EQ((uint32_t(b[4]) << 24 | b[5] << 16 | b[6] << 8 | b[7]), addr) << i;
        EXPECT_TRUE(std::equal(b.begin() + 8, b.begin() + 520, File().begin() + addr)) << i;
        const uint16_t sum = DataSum(File(), addr, 512);
        EXPECT_EQ(b[520], uint8_t(sum >> 8)) << i;
        EXPECT_EQ(b[521], uint8_t(sum)) << i;
    }
    for (const auto& l : literal) {
        SCOPED_TRACE(l.index);
        const Bytes& b = blocks[size_t(l.index)];
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), l.head);
        EXPECT_EQ(uint16_t(b[520] << 8 | b[521]), l.sum);
    }
}

TEST(Fw15Sequence, RepliesAndTheirEffects)
{
    const Bytes erase = {0x40, 0xF2, 0x20, 0x22, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* name;
        int blocksFirst;   // ACKs before the reply
        Bytes reply;
        CFw15Sequence::Action action;
        bool samePacket;   // the packet is unchanged afterwards
    } cases[] = {
        {"NAK after erase", 0, {0x10, 0x15}, CFw15Sequence::FW15_RESEND, true},
        {"NAK after block", 3, {0x10, 0x15}, CFw15Sequence::FW15_RESEND, true},
        {"DLE DLE ACK", 1, {0x10, 0x10, 0x06}, CFw15Sequence::FW15_NONE, true},
        {"ACK without DLE", 1, {0x06}, CFw15Sequence::FW15_NONE, true},
        {"DLE other ACK", 1, {0x10, 0x41, 0x06}, CFw15Sequence::FW15_NONE, true},
        {"noise then ACK", 1, {0x00, 0x41, 0x10, 0x06}, CFw15Sequence::FW15_SEND, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFw15Sequence s;
        ASSERT_TRUE(s.Begin(FW15_AREA_PROGRAM, File()));
        // With blocksFirst ACKs first, the reply under test answers block blocksFirst - 1, or the
        // erase packet when blocksFirst is 0.
        for (int i = 0; i < c.blocksFirst; ++i)
            ASSERT_EQ(Feed(s, {0x10, 0x06}), CFw15Sequence::FW15_SEND);
        const Bytes before = PacketOf(s);
        const uint32_t current = s.Current();
        // A NAK asks for the same packet again; a lone ACK, or an ACK after a second DLE or after
        // another byte, does nothing; noise ahead of DLE ACK is skipped and the next block
        // follows.
        EXPECT_EQ(Feed(s, c.reply), c.action);
        EXPECT_EQ(PacketOf(s) == before, c.samePacket);
        // Where the packet stays, the position stays too, so a NAK resends from the same address.
        if (c.samePacket) {
            EXPECT_EQ(s.Current(), current);
        }
        if (c.blocksFirst == 0 && c.samePacket) {
            EXPECT_EQ(PacketOf(s), erase);
        }
    }
}

TEST(Fw15Sequence, SendingResetsAHalfReadDle)
{
    CFw15Sequence s;
    ASSERT_TRUE(s.Begin(FW15_AREA_BOOT, File()));
    // 0x10 alone gives no action yet; ClearDle drops it, so the following 0x06 counts as an ACK
    // without DLE and is ignored.
    EXPECT_EQ(s.OnReplyByte(0x10), CFw15Sequence::FW15_NONE);
    s.ClearDle();
    EXPECT_EQ(s.OnReplyByte(0x06), CFw15Sequence::FW15_NONE);
}

TEST(Fw15Sequence, LastBlockOfTheBootAreaEndsTheFile)
{
    CFw15Sequence s;
    ASSERT_TRUE(s.Begin(FW15_AREA_BOOT, File()));
    int n = 0;
    // PrepareBlock is driven directly, without replies; the boot area's 0x10000 bytes make 0x10000
    // / 512 = 128 blocks, the last at 0x1FFE00.
    while (!s.AtEnd()) {
        s.PrepareBlock();
        ++n;
    }
    EXPECT_EQ(n, 128);
    const Bytes b = PacketOf(s);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{0x40, 0xF1, 0x02, 0x00, 0x00, 0x1F, 0xFE, 0x00}));
    EXPECT_TRUE(std::equal(b.begin() + 515, b.begin() + 520, File().end() - 5)); // the tag is the last data
    // The ACK of the last block ends the sequence instead of asking for another block.
    EXPECT_EQ(Feed(s, {0x10, 0x06}), CFw15Sequence::FW15_FINISHED);
}

TEST(Fw15Sequence, EraseCaptions)
{
    // Three dots at step 0, four at step 1, nine at FW15_ERASE_STEPS.
    EXPECT_EQ(Fw15EraseCaption(0), "Erasing...");
    EXPECT_EQ(Fw15EraseCaption(1), "Erasing....");
    EXPECT_EQ(Fw15EraseCaption(FW15_ERASE_STEPS), "Erasing.........");
}

} // namespace
