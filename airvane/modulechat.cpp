/*
 * Runs the generic command exchange. SendCommandLines splits a block with SplitCommandBlock,
 * writes each line and calls WaitReply, which polls the shared receive line buffer, hands each
 * line to the parser and records an outcome that the tally then counts.
 */
#include "modulechat.h"

#include "delay.h"

#include <cstring>

CModuleChat::CModuleChat(CCommThread& port, LineParser parser, int parseDelayMs)
    : m_port(port), m_parser(std::move(parser)), m_nParseDelayMs(parseDelayMs)
{
}

std::vector<std::string> SplitCommandBlock(const std::string& block, int maxLines)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (int(lines.size()) < maxLines) {
        const size_t lf = block.find('\n', start);
        // Stops at a line feed sitting at the line's start: "A\n\nB\n" gives only "A\n", and
        // "A\nB" gives only "A\n". "\r\n" is still a line.
        if (lf == std::string::npos || lf == start)
            break;
        lines.push_back(block.substr(start, lf + 1 - start));
        start = lf + 1;
    }
    return lines;
}

bool CModuleChat::SendString(const std::string& text)
{
    if (!m_port.IsConnected())
        return false;
    // The write result is ignored: true means only that the port was connected.
    m_port.Write(text.data(), int(text.size()));
    return true;
}

bool CModuleChat::SendRaw(const void* bytes, int count)
{
    // No connection check here; the result is true only if every byte was written.
    return m_port.Write(bytes, count) == count;
}

bool CModuleChat::SendCommandLines(const std::string& block)
{
    for (const std::string& line : SplitCommandBlock(block, kMaxLines)) {
        SendString(line);
        WaitReply();
        // A line end alone is still written and waited on, but it is not tallied.
        if (line.find_first_not_of("\r\n") == std::string::npos)
            continue; // an empty line expects no answer
        switch (m_lastOutcome) {
        case ANSWERED: ++m_nAnswered; break;
        case REFUSED: ++m_nRefused; break;
        case NO_REPLY: ++m_nUnanswered; break;
        }
    }
    return true;
}

bool CModuleChat::WaitReply()
{
    // Reset first, so a disconnected port or a silent module counts as NO_REPLY.
    m_lastOutcome = NO_REPLY;
    if (!m_port.IsConnected())
        return false;
    // At most 200 polls of 10 ms: about 2 seconds.
    for (int i = 0; i < kWaitPolls; ++i) {
        TavroSleep(kPollMs);
        if (!GetRxLine())
            continue;
        const std::string line(reinterpret_cast<const char*>(g_LineBuf));
        if (m_nParseDelayMs > 0)
            TavroSleep(m_nParseDelayMs);
        if (m_parser)
            m_parser(line);
        // Other lines are parsed and the wait goes on; only a '[' line ends it. "[OK]" counts as
        // answered, "[ERROR..." as refused.
        if (!line.empty() && line[0] == '[') {
            m_lastOutcome = line.compare(0, 6, "[ERROR") == 0 ? REFUSED : ANSWERED;
            break;
        }
    }
    return true;
}

void CModuleChat::ResetTally()
{
    m_nAnswered = m_nRefused = m_nUnanswered = 0;
}
