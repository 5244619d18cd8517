// The printer's replies to user-setting queries, byte by byte:
//   37 27, the query code in one to three ASCII digits, 1F, the data, 00
// and the conversion of a complete reply into the value (and for some
// settings the text) that the user setup dialog shows.
//
// Plain C++ without threads or Qt; CRcvDataProcess runs it on the reply
// queue.
#pragma once

#include "wintypes.h"

#include <cstdint>

// One decoded setting, as the dialog receives it.
struct CSettingReply {
    static constexpr int kTextMax = 15;

    BYTE code = 0;              // the reply's (query) code
    std::int64_t value = 0;     // see ConvertReply
    bool hasText = false;       // the setting carries a text
    char text[kTextMax + 1] = {}; // at most 15 characters, zero-terminated
};

// A complete reply frame: its code and its data (zero-terminated).
struct CReplyFrame {
    static constexpr int kDataMax = 99;

    BYTE code = 0;
    int count = 0;
    BYTE data[kDataMax + 1] = {};
};

class CReplyParser {
public:
    // Feeds one byte. Returns true when it completed a frame, which
    // LastFrame() then holds until the next completed frame.
    bool Feed(BYTE b);
    const CReplyFrame& LastFrame() const { return m_Last; }
    // Back to hunting for a header; the frame under way is dropped.
    void Reset();
    // Replies dropped because their data ran past 99 bytes.
    int OverlongDropped() const { return m_nOverlong; }

private:
    bool m_bHeader = false;     // 37 seen
    bool m_bApostrophe = false; // 27 seen after the header
    bool m_bSeparator = false;  // 1F seen
    BYTE m_byCode = 0;
    int m_nDigits = 0;          // code digits seen, counted up to 3
    CReplyFrame m_Cur;
    CReplyFrame m_Last;
    int m_nOverlong = 0;
};

// Converts the data of a complete reply by its code. Returns false when the
// code or the form of the data gives no value (nothing is sent then).
//
// For the custom code (FF) the value is the reported 32-bit code: decimal
// numbers from -2147483648 to 4294967295 are kept as their 32-bit pattern
// (0 to 0xFFFFFFFF), numbers beyond saturate at the ends of that range. For
// every other code the value is a small signed number whose low byte the
// dialog reads.
bool ConvertReply(const CReplyFrame& frame, CSettingReply& out);
