/*
 * Tests MyQueue, a byte ring used as a first-in, first-out queue. The checks cover its 4095-byte
 * capacity, GetSize, GetRoom and IsEmpty, and wrapping across the end of its storage. They also
 * cover Clear, copy assignment, and one producer thread beside one consumer thread, where the
 * producer checks GetRoom before pushing.
 */
#include "myqueue.h"

#include <gtest/gtest.h>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

TEST(MyQueue, FillsTo4095AndDrainsInOrder)
{
    MyQueue q;
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.GetSize(), 0);
    for (int i = 0; i < 4095; ++i)
        q.Push(BYTE(i * 7));
    EXPECT_EQ(q.GetSize(), 4095);
    // 4095 pushes leave no room, so 4095 bytes is the usable capacity.
    EXPECT_EQ(q.GetRoom(), 0);
    for (int i = 0; i < 4095; ++i)
        ASSERT_EQ(q.Pop(), BYTE(i * 7)) << i;
    EXPECT_TRUE(q.IsEmpty());
    // Both indices now stand at 4095: the next pushes wrap.
    for (int i = 0; i < 3; ++i)
        q.Push(BYTE(0xA0 + i));
    EXPECT_EQ(q.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q.Pop(), BYTE(0xA0 + i));
}

TEST(MyQueue, WrapAcrossTheEnd)
{
    MyQueue q;
    for (int i = 0; i < 4094; ++i)
        q.Push(0);
    for (int i = 0; i < 4094; ++i)
        q.Pop();
    q.Push(1);
    q.Push(2);
    q.Push(3); // write index 4094 -> 1
    EXPECT_EQ(q.GetSize(), 3);
    EXPECT_EQ(q.Pop(), 1);
    EXPECT_EQ(q.Pop(), 2);
    EXPECT_EQ(q.Pop(), 3);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(MyQueue, ClearAndCopy)
{
    MyQueue a;
    a.Push(9);
    a.Push(8);
    a.Pop();
    MyQueue b;
    // b takes a's remaining content: after 9 was popped from a, b holds only 8.
    b = a;
    EXPECT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b.Pop(), 8);
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    a.Push(5);
    EXPECT_EQ(a.Pop(), 5);
}

// One producer and one consumer move a few MB through the ring, with the
// producer testing the room as every producer must. Lost, duplicated or
// reordered bytes break the sequence.
TEST(MyQueue, ProducerAndConsumerThreadsKeepOrder)
{
    MyQueue q;
    // 3 << 20 = 3,145,728 bytes.
    constexpr uint32_t kTotal = 3u << 20;
    std::atomic<bool> failed{false};
    std::thread producer([&] {
        std::mt19937 rng(1);
        uint32_t sent = 0;
        while (sent < kTotal && !failed) {
            int chunk = int(rng() % 300) + 1;
            // Chunks are 1 to 300 bytes and are pushed only when they fit whole, so Push never
            // meets a full ring.
            if (q.GetRoom() < chunk) {
                std::this_thread::yield();
                continue;
            }
            for (int i = 0; i < chunk && sent < kTotal; ++i, ++sent)
                q.Push(BYTE((sent * 2654435761u) >> 24));
        }
    });
    uint32_t got = 0;
    while (got < kTotal && !failed) {
        if (q.IsEmpty()) {
            std::this_thread::yield();
            continue;
        }
        while (!q.IsEmpty()) {
            BYTE b = q.Pop();
            if (b != BYTE((got * 2654435761u) >> 24)) {
                // Setting failed also stops the producer's loop, so join cannot hang after a
                // mismatch.
                failed = true;
                break;
            }
            ++got;
        }
    }
    producer.join();
    EXPECT_FALSE(failed) << "mismatch at byte " << got;
    EXPECT_EQ(got, kTotal);
}

} // namespace
