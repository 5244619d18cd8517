// Bounded reads and writes on non-blocking descriptors (serial ports, the lp
// and usblp drivers, files). Some drivers (lp) have no poll support and
// answer EAGAIN while busy; these helpers then retry in short steps until
// their bound. No Qt.
#pragma once

#include <cstddef>

struct FdWriteResult {
    int written = 0;     // bytes written
    int error = 0;       // errno of the failure, 0 when none
    bool timedOut = false;
};

// Writes up to len bytes. Stops when all are written, on an error, when
// totalMs has passed since the start (totalMs <= 0: no total bound), or when
// no byte could be written for stallMs (stallMs <= 0: no stall bound).
FdWriteResult WriteFdBounded(int fd, const void* buf, size_t len, int totalMs, int stallMs);

// Reads what is available, waiting up to waitMs for the first byte.
// Returns the count (> 0), 0 when nothing came in time (or at end of file),
// or -1 with *err set.
int ReadFdBounded(int fd, void* buf, size_t size, int waitMs, int* err);
