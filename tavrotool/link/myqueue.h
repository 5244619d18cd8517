// MyQueue: a fixed ring of 4096 bytes between one producer thread and one
// consumer thread. It holds at most 4095 bytes and has no guards: producers
// test the room (GetSize) before they push, consumers test IsEmpty before
// they pop. The producer alone moves m_nWrite and the consumer alone moves
// m_nRead; each index is published with release and read with acquire, so a
// cell is always written before the other side can see it.
#pragma once

#include "wintypes.h"

#include <atomic>

class MyQueue {
public:
    static constexpr int kSize = 4096;

    MyQueue();
    virtual ~MyQueue() = default;
    // Copies both indices and all cells; only while neither side is running.
    MyQueue(const MyQueue& other);
    MyQueue& operator=(const MyQueue& other);

    void Push(BYTE b);
    BYTE Pop();
    BOOL IsEmpty() const;
    int GetSize() const;
    // Both indices to 0 and all cells to 0. Only the consumer calls it, or any
    // thread while the producer is stopped.
    void Clear();

    // Room left before the ring is full (4095 - GetSize()).
    int GetRoom() const { return kSize - 1 - GetSize(); }

private:
    std::atomic<int> m_nRead;
    std::atomic<int> m_nWrite;
    BYTE m_Data[kSize];
};
