// Plugrin's receive ring: 8192 cells with a read index and a write index,
// holding at most 8191 bytes. The library runs on its caller's thread only,
// so the indices are plain integers. Producers check GetRoom() before they
// push and consumers check IsEmpty() before they pop; the ring itself makes
// no check. Kept in namespace plugrin so it never meets TavroTool's 4096-cell
// MyQueue.
#pragma once

#include "wintypes.h"

namespace plugrin {

class MyQueue {
public:
    static constexpr int kSize = 8192;

    MyQueue();
    virtual ~MyQueue() = default;

    void Push(BYTE b);
    BYTE Pop();
    BOOL IsEmpty() const { return m_nRead == m_nWrite; }
    int GetSize() const { return (m_nWrite - m_nRead + kSize) % kSize; }
    // Cells still free before the ring is full (8191 - GetSize()).
    int GetRoom() const { return kSize - 1 - GetSize(); }
    void Clear();

private:
    int m_nRead;
    int m_nWrite;
    BYTE m_Data[kSize];
};

} // namespace plugrin
