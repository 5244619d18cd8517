// The byte streams of the user setup's TEST PRINT and SELF TEST buttons.
// Each chunk is sent as one write; text chunks include their terminating 00.
#pragma once

#include "wintypes.h"

#include <vector>

using UsetupChunk = std::vector<BYTE>;
using UsetupChunks = std::vector<UsetupChunk>;

// The test page: 31 chunks (360 bytes); with the Korean line 32 (397 bytes).
UsetupChunks TestPrintChunks(bool korean);

// The self test: ESC @, GS ( A 02 00 00 02, three line feeds, the cut.
UsetupChunks SelfTestChunks();
