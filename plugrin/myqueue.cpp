/*
 * Push and Pop each advance their own index modulo kSize without checking fullness or emptiness;
 * Clear rewinds both indices and zeroes the cells.
 */
#include "myqueue.h"

#include <cstring>

namespace plugrin {

MyQueue::MyQueue()
{
    Clear();
}

void MyQueue::Push(BYTE b)
{
    m_Data[m_nWrite] = b;
    m_nWrite = (m_nWrite + 1) % kSize;
}

BYTE MyQueue::Pop()
{
    BYTE b = m_Data[m_nRead];
    m_nRead = (m_nRead + 1) % kSize;
    return b;
}

void MyQueue::Clear()
{
    m_nRead = 0;
    m_nWrite = 0;
    std::memset(m_Data, 0, sizeof m_Data);
}

} // namespace plugrin
