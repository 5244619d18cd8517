// The network transport library Socklane: what TavroTool's calls rely on.
// Every network operation is one connection: connect, send (and receive),
// close. All calls come from one thread at a time.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Sets the target for every later connect. kind is "Ethernet"; ipText must be
// a literal dotted IPv4 address. Returns 1 when the target was accepted.
int SocklaneSetTarget(void* owner, const char* kind, const char* ipText, int port);

// Connects to the target, bounded by a time-out of a few seconds.
// Returns exactly 1 when connected, 0 on failure.
int SocklaneConnect(void);

// Sends all len bytes; returns len, or 0 or less on failure. A peer that has
// closed never raises a signal.
int SocklaneSend(const unsigned char* buf, int len);

// Places at most max bytes in buf, waiting a bounded time for the first one;
// returns the count, or 0 or less when none arrived.
int SocklaneReceive(unsigned char* buf, int max);

// Whether the printer has acknowledged every byte sent on the current
// connection (bytes still in the computer's buffers count as not
// acknowledged). Returns 1 when it has, also when the printer closed or reset
// the connection afterwards; -1 when the connection failed before that (a
// reset, a socket error) or none is open; 0 when bytes are still outstanding.
// idleMs 0 only looks; a larger idleMs waits until they are acknowledged or
// the connection fails, giving up once the printer has acknowledged nothing
// new for idleMs.
int SocklaneWaitAcknowledged(int idleMs);

// Ends the connection; harmless when none is open.
void SocklaneClose(void);

#ifdef __cplusplus
}
#endif
