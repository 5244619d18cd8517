/*
 * Implements the single-producer, single-consumer byte ring. Push and Pop each advance their own
 * index modulo kSize, and GetSize derives the fill level from the two indices alone.
 */
#include "myqueue.h"

#include <cstring>

MyQueue::MyQueue() : m_nRead(0), m_nWrite(0)
{
    std::memset(m_Data, 0, sizeof m_Data);
}

MyQueue::MyQueue(const MyQueue& other) : m_nRead(0), m_nWrite(0)
{
    *this = other;
}

MyQueue& MyQueue::operator=(const MyQueue& other)
{
    if (this != &other) {
        std::memcpy(m_Data, other.m_Data, sizeof m_Data);
        m_nRead.store(other.m_nRead.load(std::memory_order_acquire), std::memory_order_release);
        m_nWrite.store(other.m_nWrite.load(std::memory_order_acquire), std::memory_order_release);
    }
    return *this;
}

void MyQueue::Push(BYTE b)
{
    int w = m_nWrite.load(std::memory_order_relaxed);
    m_Data[w] = b;
    // Wraps at kSize: with w = 4095 the next write index is 0. The store comes after the cell
    // write, which publishes the byte.
    m_nWrite.store((w + 1) % kSize, std::memory_order_release);
}

BYTE MyQueue::Pop()
{
    int r = m_nRead.load(std::memory_order_relaxed);
    BYTE b = m_Data[r];
    m_nRead.store((r + 1) % kSize, std::memory_order_release);
    return b;
}

BOOL MyQueue::IsEmpty() const
{
    return m_nRead.load(std::memory_order_acquire) == m_nWrite.load(std::memory_order_acquire);
}

int MyQueue::GetSize() const
{
    int w = m_nWrite.load(std::memory_order_acquire);
    int r = m_nRead.load(std::memory_order_acquire);
    // The double modulo keeps the result non-negative after a wrap: w = 3 and r = 4094 give (-4091
    // % 4096 + 4096) % 4096 = 5.
    return ((w - r) % kSize + kSize) % kSize;
}

void MyQueue::Clear()
{
    std::memset(m_Data, 0, sizeof m_Data);
    m_nRead.store(0, std::memory_order_release);
    m_nWrite.store(0, std::memory_order_release);
}
