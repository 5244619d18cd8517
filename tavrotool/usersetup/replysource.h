// Where the reply parser takes the printer's bytes from: the dialog's
// receive queue (serial, USB, network) or the parallel-port object's reply
// queue. The parser thread is the one consumer of the source.
#pragma once

#include "wintypes.h"

class CReplySource {
public:
    virtual ~CReplySource() = default;
    // Moves up to `max` waiting bytes into buf, oldest first, and returns how
    // many; 0 when nothing waits. Called only by the parser thread.
    virtual int PopAvailable(BYTE* buf, int max) = 0;
};

// Any single-producer single-consumer queue with IsEmpty() and Pop(), such
// as MyQueue. The queue must outlive the source.
template <class Queue>
class CQueueReplySource : public CReplySource {
public:
    explicit CQueueReplySource(Queue& queue) : m_Queue(queue) {}

    int PopAvailable(BYTE* buf, int max) override
    {
        int n = 0;
        while (n < max && !m_Queue.IsEmpty())
            buf[n++] = m_Queue.Pop();
        return n;
    }

private:
    Queue& m_Queue;
};
