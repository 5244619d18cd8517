/*
 * Records what a printer double receives in a command stream of logos and text. OnBytes appends
 * each chunk to m_buf, and ParseLocked runs StepLocked until the buffered bytes are used up or a
 * command is incomplete, then drops the consumed prefix. StepLocked either reads the images of an
 * open definition or decodes one command, logging a short name for each to m_log. It treats every
 * unrecognized byte as text. The getters copy the results under the same mutex the parser holds.
 */
#include "nvlogo_handler.h"

#include <algorithm>

std::vector<NvLogoHandler::Image> NvLogoHandler::StoredImages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stored;
}

std::vector<NvLogoHandler::Definition> NvLogoHandler::Definitions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Definition> defs = m_defs;
    // An unfinished definition is reported too, with complete still false.
    if (m_inDefine)
        defs.push_back(m_current);
    return defs;
}

std::vector<NvLogoHandler::Print> NvLogoHandler::Prints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_prints;
}

std::vector<Bytes> NvLogoHandler::SetupFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::string NvLogoHandler::Text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

std::vector<std::string> NvLogoHandler::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

int NvLogoHandler::Count(const std::string& t) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts exact log entries, for example Count("init").
    return static_cast<int>(std::count(m_log.begin(), m_log.end(), t));
}

void NvLogoHandler::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A definition cut off by a new connection stays incomplete.
    if (m_inDefine)
        m_defs.push_back(m_current);
    m_inDefine = false;
    m_current = Definition();
    m_buf.clear();
    m_pos = 0;
    m_star = false;
    m_inText = false;
}

void NvLogoHandler::OnBytes(const uint8_t* data, size_t len, Bytes*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buf.insert(m_buf.end(), data, data + len);
    ParseLocked();
}

void NvLogoHandler::ParseLocked()
{
    while (m_pos < m_buf.size() && StepLocked()) {
    }
    // The bytes of an incomplete command stay in m_buf for the next chunk.
    m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<std::ptrdiff_t>(m_pos));
    m_pos = 0;
}

void NvLogoHandler::TextLocked(uint8_t b)
{
    // Consecutive text bytes make one "text" log entry; any recognized command ends the run.
    if (!m_inText)
        m_log.push_back("text");
    m_inText = true;
    m_text.push_back(static_cast<char>(b));
}

bool NvLogoHandler::StepLocked()
{
    const size_t left = m_buf.size() - m_pos;
    const uint8_t* p = m_buf.data() + m_pos;

    if (m_inDefine) {
        if (left < 4)
            return false;
        Image img;
        // The 0xA0 bits in the second header byte mark a gray image and are masked out of the
        // width's high byte: 10 A1 gives a gray image of width 0x110.
        img.gray = (p[1] & 0xA0) == 0xA0;
        img.x = p[0] | ((img.gray ? (p[1] & ~0xA0) : p[1]) << 8);
        img.y = p[2] | (p[3] << 8);
        // The data is width × height × 8 bytes, or × 32 for gray: a 2 × 3 image needs 48 data
        // bytes after its 4 header bytes.
        const size_t dataLen = static_cast<size_t>(img.x) * static_cast<size_t>(img.y) * (img.gray ? 32u : 8u);
        // Nothing is consumed until the whole image is buffered.
        if (left < 4 + dataLen)
            return false;
        img.data.assign(p + 4, p + 4 + dataLen);
        m_log.push_back(std::string(img.gray ? "gray " : "image ") + std::to_string(img.x) + " " + std::to_string(img.y));
        m_current.images.push_back(std::move(img));
        m_pos += 4 + dataLen;
        if (static_cast<int>(m_current.images.size()) >= m_current.count) {
            m_current.complete = true;
            // The stored images are replaced by those of the latest completed definition.
            m_stored = m_current.images;
            m_defs.push_back(m_current);
            m_current = Definition();
            m_inDefine = false;
        }
        return true;
    }

    const uint8_t b = p[0];
    if (b == 0x1B) {
        if (left < 2)
            return false;
        // Only the ESC is consumed and m_star is set, so the following 0x1C command is parsed as
        // its starred variant.
        if (p[1] == 0x1C) {
            m_inText = false;
            m_star = true;
            m_pos += 1;
            return true;
        }
        if (p[1] == 0x40) {
            m_inText = false;
            m_log.push_back("init");
            m_pos += 2;
            return true;
        }
        if (p[1] == 0x69) {
            m_inText = false;
            m_log.push_back("ESC i");
            m_pos += 2;
            return true;
        }
        if (p[1] == 0x61) {
            if (left < 3)
                return false;
            m_inText = false;
            m_log.push_back("ESC a " + std::to_string(p[2]));
            m_pos += 3;
            return true;
        }
    } else if (b == 0x1D) {
        // All GS forms, like the FS forms below, need three bytes before they can be told apart.
        if (left < 3)
            return false;
        if (p[1] == 0x49 && p[2] == 0x01) {
            m_inText = false;
            m_log.push_back("check");
            m_pos += 3;
            return true;
        }
    } else if (b == 0x1C) {
        if (left < 3)
            return false;
        if (p[1] == 0x71) {
            m_inText = false;
            m_current = Definition();
            m_current.star = m_star;
            // The third byte is the number of images to follow.
            m_current.count = p[2];
            m_log.push_back(std::string(m_star ? "define* " : "define ") + std::to_string(p[2]));
            m_star = false;
            m_pos += 3;
            // A count of 0 completes the definition at once and leaves the stored images
            // unchanged.
            m_inDefine = m_current.count > 0;
            if (!m_inDefine) {
                m_current.complete = true;
                m_defs.push_back(m_current);
            }
            return true;
        }
        if (p[1] == 0x70) {
            if (left < 4)
                return false;
            m_inText = false;
            Print pr;
            pr.number = p[2];
            pr.mode = p[3];
            pr.star = m_star;
            m_star = false;
            m_prints.push_back(pr);
            m_log.push_back(std::string(pr.star ? "print* " : "print ") + std::to_string(pr.number) + " " +
                            std::to_string(pr.mode));
            m_pos += 4;
            return true;
        }
        if (p[1] == 0x01 && p[2] == 0x30) {
            if (left < 12)
                return false;
            m_inText = false;
            m_frames.emplace_back(p, p + 12);
            // A setup frame is 12 bytes; "setup?" marks one whose last three bytes differ from 1C
            // 02 30.
            m_log.push_back(p[9] == 0x1C && p[10] == 0x02 && p[11] == 0x30 ? "setup" : "setup?");
            m_pos += 12;
            return true;
        }
    }
    // Anything unrecognized, including an ESC, GS or FS byte with an unknown follow-up, is one
    // text byte and clears a pending star.
    m_star = false;
    TextLocked(b);
    m_pos += 1;
    return true;
}
