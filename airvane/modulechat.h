// CModuleChat: the command exchange of a dialog with the wireless module,
// over the dialog's port object and the library-wide receive state. No Qt.
//
//   SendString        writes a text when the port is connected
//   SendCommandLines  sends a block line by line (at most 32 lines), waiting
//                     for the reply to each
//   WaitReply         up to 200 polls of 10 ms; each poll takes at most one
//                     complete line and hands it to the dialog's parser; a
//                     line beginning with '[' ends the wait
//
// Every command line of a block is also tallied: answered ("[OK]" or any
// other bracketed line), refused (a line beginning "[ERROR"), or left
// without an answer. A line holding nothing but its line end expects no
// answer. Callers that must know whether the module took every command ask
// AllConfirmed() after the block.
#pragma once

#include "commthread.h"

#include <functional>
#include <string>
#include <vector>

// The command lines of a block, as SendCommandLines sends them: each line
// up to and including its line feed, at most maxLines; it stops at a line
// that begins with a line feed, and text after the last line feed is not
// a line.
std::vector<std::string> SplitCommandBlock(const std::string& block, int maxLines);

class CModuleChat {
public:
    static constexpr int kMaxLines = 32;
    static constexpr int kWaitPolls = 200;
    static constexpr int kPollMs = 10;

    using LineParser = std::function<void(const std::string& line)>;

    // parseDelayMs: pause before each line is handed to the parser.
    CModuleChat(CCommThread& port, LineParser parser, int parseDelayMs = 0);

    bool SendString(const std::string& text);
    // Writes raw bytes (the wake, escape and erase sequences).
    bool SendRaw(const void* bytes, int count);
    bool SendCommandLines(const std::string& block);
    bool WaitReply();

    void ResetTally();
    int Answered() const { return m_nAnswered; }
    int Refused() const { return m_nRefused; }
    int Unanswered() const { return m_nUnanswered; }
    // Every command line since ResetTally was answered and none refused.
    bool AllConfirmed() const { return m_nRefused == 0 && m_nUnanswered == 0; }

private:
    enum Outcome { NO_REPLY, ANSWERED, REFUSED };

    CCommThread& m_port;
    LineParser m_parser;
    int m_nParseDelayMs;
    Outcome m_lastOutcome = NO_REPLY;
    int m_nAnswered = 0;
    int m_nRefused = 0;
    int m_nUnanswered = 0;
};
