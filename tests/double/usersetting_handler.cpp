/*
 * OnBytes appends each chunk to a buffer under the mutex, and Parse takes complete units off its
 * front: GS ( E frames, GS a 0 commands, and print jobs running from ESC @ to the cut. Incomplete
 * input is left in the buffer for the next chunk. TakeFrame acts on each frame. It switches the
 * mode flag, merges parsed set items into the settings table, or builds a query reply from the
 * table through SetCodeOfQuery and ReplyData. Everything taken is recorded in counters and lists,
 * which the accessors copy out under the same lock. OnConnect drops partial parse state but keeps
 * the table and the records.
 */
#include "usersetting_handler.h"

#include <algorithm>
#include <cstring>

namespace {

// The cut that ends a print job. Its length minus one is the number of tail bytes Parse holds back
// while searching for it.
const uint8_t kCut[] = {0x1D, 0x56, 0x42, 0x00};
// A job that contains this sequence anywhere is recorded as a self test.
const uint8_t kSelfTest[] = {0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x02};

// Set codes whose items are code n1 n2.
bool IsTwoByteSetting(uint8_t code)
{
    static const uint8_t kCodes[] = {0x01, 0x02, 0x03, 0x74, 0x76, 0xC1, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
                                     0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD2, 0xD4, 0xD5, 0xD6, 0xF2, 0xF3,
                                     0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD};
    // A code that is not in this list makes TakeSetItems reject the whole frame.
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

bool Contains(const Bytes& hay, const uint8_t* needle, size_t n)
{
    return std::search(hay.begin(), hay.end(), needle, needle + n) != hay.end();
}

std::string Digit(unsigned v)
{
    return std::to_string(v);
}

} // namespace

// Query codes E9 and EB to F1 ask for a setting stored under a different set code. Any other query
// code is looked up under itself, so F2 reads entry F2.
uint8_t UserSettingHandler::SetCodeOfQuery(uint8_t q)
{
    switch (q) {
    case 0xE9: return 0xC1;
    case 0xEB: return 0xD5;
    case 0xEC: return 0xD4;
    case 0xED: return 0xC7;
    case 0xEE: return 0xC6;
    case 0xEF: return 0xC4;
    case 0xF0: return 0xC5;
    case 0xF1: return 0xC3;
    default: return q;
    }
}

std::optional<std::string> UserSettingHandler::ReplyData(uint8_t q, const Bytes& v)
{
    // Query FF reads its four value bytes as a little-endian signed number: FE FF FF FF gives
    // 0xFFFFFFFE, reported as "-2".
    if (q == 0xFF) {
        if (v.size() < 4)
            return std::nullopt;
        uint32_t u = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
        return std::to_string(int32_t(u));
    }
    // Every other query needs n1 and n2; a shorter value gives no reply.
    if (v.size() < 2)
        return std::nullopt;
    const unsigned n1 = v[0], n2 = v[1];
    switch (q) {
    case 0x01: case 0x02: case 0x03: case 0x76: case 0xEB: case 0xEC: case 0xF6:
    case 0xF7: case 0xF8: case 0xFB: case 0xFD:
        return Digit(n1);
    case 0x74: case 0xF9:
        // Two bytes, little-endian: n1 = 0x2C and n2 = 0x01 give 44 + 256 = 300.
        return Digit(n1 + 256 * n2);
    case 0xE9: return n1 == 1 ? "1" + Digit(n2) : std::string("0");   // Feed (with its amount) / Stop
    case 0xED: return std::string(n1 == 1 ? "0" : "1");                // keep-connection: 0 means enabled
    case 0xEE: return std::string(n1 == 2 ? "0" : "1");                // external bell: 0
    case 0xEF: case 0xF0: return std::string(n1 == 1 ? "1" : "0");
    case 0xF1: return n1 == 0 ? std::string("0") : std::string(1, char(n1)); // seconds as a raw byte
    case 0xF2: return n2 == 0 ? std::string("0") : "1" + Digit(n2);
    case 0xF3: return n1 == 1 ? "1" + Digit(n2) : std::string("0");
    case 0xF4: return std::string(n2 == 1 ? "1" : "0");
    // Each byte becomes one character by adding '0', so n1 = 1 and n2 = 2 give "12".
    case 0xF5: return std::string{char('0' + n1), char('0' + n2)};
    // n1 = 5 and n2 = 1 give "1" followed by "5", that is "15".
    case 0xFA: return Digit(n2) + Digit(n1);                             // high byte, then the low byte
    case 0xFC: return std::string{char(n1), char(n2)};
    // Query codes not listed here give nothing, and TakeFrame then sends no reply.
    default: return std::nullopt;
    }
}

void UserSettingHandler::SetSetting(uint8_t setCode, const Bytes& value)
{
    // The table is locked because tests set it while the worker reads it in TakeFrame.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table[setCode] = value;
}

void UserSettingHandler::SetTable(const Table& table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table = table;
}

UserSettingHandler::Table UserSettingHandler::GetTable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table;
}

std::optional<Bytes> UserSettingHandler::Get(uint8_t setCode) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_table.find(setCode);
    if (it == m_table.end())
        return std::nullopt;
    return it->second;
}

void UserSettingHandler::SetReplyPadding(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_padding = bytes;
}

std::vector<Bytes> UserSettingHandler::SetFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setFrames;
}

std::vector<uint8_t> UserSettingHandler::Queries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queries;
}

std::vector<UserSettingHandler::PrintJob> UserSettingHandler::Jobs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs;
}

int UserSettingHandler::EnterCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enter;
}

int UserSettingHandler::ExitCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exit;
}

int UserSettingHandler::RefusedSets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refused;
}

int UserSettingHandler::MalformedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_malformed;
}

int UserSettingHandler::GsA0Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gsA0;
}

Bytes UserSettingHandler::LooseBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loose;
}

// Only what was received is reset; the table, the padding and the parser state stay as they are.
void UserSettingHandler::ClearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setFrames.clear();
    m_queries.clear();
    m_jobs.clear();
    m_enter = m_exit = m_refused = m_malformed = m_gsA0 = 0;
    m_loose.clear();
}

// A new connection drops any half-parsed frame, open job and mode flag, so set frames on it are
// refused until a fresh IN arrives. The table and the records survive.
void UserSettingHandler::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buf.clear();
    m_inJob = false;
    m_inMode = false;
    m_job.clear();
}

void UserSettingHandler::OnBytes(const uint8_t* data, size_t len, Bytes* reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes are buffered first because frames and jobs can span several reads. Parse takes only
    // complete units and writes any answers into *reply.
    m_buf.insert(m_buf.end(), data, data + len);
    Parse(reply);
}

void UserSettingHandler::Parse(Bytes* reply)
{
    for (;;) {
        if (m_inJob) {
            auto it = std::search(m_buf.begin(), m_buf.end(), std::begin(kCut), std::end(kCut));
            if (it == m_buf.end()) {
                // Keep the last bytes: the cut may arrive split.
                const size_t keep = std::min<size_t>(m_buf.size(), sizeof kCut - 1);
                // With a 10-byte buffer and no cut found, 7 bytes move into the job and the last 3
                // stay. A cut whose first three bytes end this read is therefore still found next
                // time.
                m_job.insert(m_job.end(), m_buf.begin(), m_buf.end() - long(keep));
                m_buf.erase(m_buf.begin(), m_buf.end() - long(keep));
                return;
            }
            // The cut itself becomes part of the job's bytes.
            it += sizeof kCut;
            m_job.insert(m_job.end(), m_buf.begin(), it);
            m_buf.erase(m_buf.begin(), it);
            m_jobs.push_back(PrintJob{m_job, Contains(m_job, kSelfTest, sizeof kSelfTest)});
            m_job.clear();
            m_inJob = false;
            // Parsing goes on after the job, because more commands may follow in the same buffer.
            continue;
        }
        if (m_buf.empty())
            return;
        const uint8_t b = m_buf[0];
        if (b == 0x1D) {
            // Fewer than three bytes cannot be told apart yet, so Parse waits for more rather than
            // dropping 1D as loose.
            if (m_buf.size() < 3)
                return;
            if (m_buf[1] == 0x28 && m_buf[2] == 0x45) {
                if (m_buf.size() < 5)
                    return;
                // pL pH is the little-endian length of what follows the five header bytes. 1D 28
                // 45 03 00 01 'I' 'N' has length 3 and takes 5 + 3 = 8 bytes.
                const size_t len = size_t(m_buf[3]) | size_t(m_buf[4]) << 8;
                if (m_buf.size() < 5 + len)
                    return;
                Bytes frame(m_buf.begin(), m_buf.begin() + long(5 + len));
                m_buf.erase(m_buf.begin(), m_buf.begin() + long(5 + len));
                TakeFrame(frame, reply);
                continue;
            }
            if (m_buf[1] == 0x61 && m_buf[2] == 0x00) {
                ++m_gsA0;
                m_buf.erase(m_buf.begin(), m_buf.begin() + 3);
                continue;
            }
        } else if (b == 0x1B) {
            if (m_buf.size() < 2)
                return;
            // ESC @ is not erased, so the job's bytes begin with 1B 40 when the job branch copies
            // them.
            if (m_buf[1] == 0x40) {
                m_inJob = true;
                continue;
            }
        }
        // Any byte that does not start a known sequence becomes a loose byte, and parsing resumes
        // at the next byte. This includes 1D or 1B followed by anything else.
        m_loose.push_back(b);
        m_buf.erase(m_buf.begin());
    }
}

// Items are collected into changes and not applied here, so a frame that fails partway leaves the
// table untouched.
bool UserSettingHandler::TakeSetItems(const Bytes& f, Table* changes)
{
    // Items start after the five header bytes and fn, at offset 6.
    size_t i = 6;
    while (i < f.size()) {
        const uint8_t code = f[i];
        // C0 carries a length byte and then that many text bytes; a length that runs past the end
        // of the frame rejects the frame.
        if (code == 0xC0) {
            if (i + 1 >= f.size())
                return false;
            const size_t n = f[i + 1];
            if (i + 2 + n > f.size())
                return false;
            (*changes)[code] = Bytes(f.begin() + long(i + 2), f.begin() + long(i + 2 + n));
            i += 2 + n;
        } else if (code == 0xFF) {
            // FF takes four value bytes and a fixed 04 terminator, six bytes in all; only the four
            // value bytes are stored.
            if (i + 6 > f.size() || f[i + 5] != 0x04)
                return false;
            (*changes)[code] = Bytes(f.begin() + long(i + 1), f.begin() + long(i + 5));
            i += 6;
        } else if (IsTwoByteSetting(code)) {
            if (i + 3 > f.size())
                return false;
            (*changes)[code] = Bytes{f[i + 1], f[i + 2]};
            i += 3;
        } else {
            // An unknown code ends parsing with failure, because the length of its item cannot be
            // known.
            return false;
        }
    }
    return true;
}

void UserSettingHandler::TakeFrame(const Bytes& f, Bytes* reply)
{
    // A frame shorter than the header plus fn is counted as malformed.
    if (f.size() < 6) {
        ++m_malformed;
        return;
    }
    const uint8_t fn = f[5];
    const Bytes args(f.begin() + 6, f.end());
    switch (fn) {
    case 0x01:
        // IN and OUT with any other argument fall through to the malformed count.
        if (args == Bytes{'I', 'N'}) {
            m_inMode = true;
            ++m_enter;
            return;
        }
        break;
    case 0x02:
        if (args == Bytes{'O', 'U', 'T'}) {
            m_inMode = false;
            ++m_exit;
            return;
        }
        break;
    case 0x05: {
        if (!m_inMode) {
            ++m_refused;
            return;
        }
        Table changes;
        if (!TakeSetItems(f, &changes))
            break;
        // Changes are merged only after every item has parsed; a later item for the same code in
        // one frame has already replaced the earlier one in changes.
        for (auto& c : changes)
            m_table[c.first] = c.second;
        m_setFrames.push_back(f);
        return;
    }
    case 0x06: {
        // A query carries exactly one code; anything else is malformed.
        if (args.size() != 1)
            break;
        const uint8_t q = args[0];
        // The query is recorded even when no reply follows.
        m_queries.push_back(q);
        auto it = m_table.find(SetCodeOfQuery(q));
        if (it == m_table.end())
            return;
        std::optional<std::string> data = ReplyData(q, it->second);
        if (!data)
            return;
        // m_padding bytes of 0xEE come first. For query F5 with entry 01 02 and no padding, the
        // reply is 37 27 '2' '4' '5' 1F '1' '2' 00.
        reply->insert(reply->end(), m_padding, 0xEE);
        reply->push_back(0x37);
        reply->push_back(0x27);
        const std::string code = std::to_string(q);
        reply->insert(reply->end(), code.begin(), code.end());
        reply->push_back(0x1F);
        reply->insert(reply->end(), data->begin(), data->end());
        reply->push_back(0x00);
        return;
    }
    default:
        break;
    }
    // Only the breaks above reach this line; frames that were taken, and refused sets, return
    // earlier.
    ++m_malformed;
}
