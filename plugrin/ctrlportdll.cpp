#include "ctrlportdll.h"

#include "ports.h"

namespace plugrin {

int CCtrlPortDLL::ReadQueue(CPorts& ports, int n, BYTE* dst)
{
    // Bytes that do not fit stay in the device queue for the next read.
    while (!ports.m_QueueRead.IsEmpty() && m_Queue.GetRoom() > 0)
        m_Queue.Push(ports.m_QueueRead.Pop());

    int moved = 0;
    if (!dst)
        return 0;
    while (moved < n && !m_Queue.IsEmpty())
        dst[moved++] = m_Queue.Pop();
    return moved;
}

} // namespace plugrin
