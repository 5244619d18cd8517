/*
 * Keeps an INI file as parsed Data: every read and write reloads the whole file while holding the
 * mutex, and every write edits that copy and saves it through a temporary file renamed over the
 * profile. Lines that are not key=value pairs stay as raw text, so comments and blank lines
 * survive a rewrite. Load and Save take no lock and rely on their callers holding m_mutex.
 */
#include "ini.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares lengths first, so strncasecmp over a.size() bytes compares the whole of both strings
// without regard to case.
bool iequals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Strips spaces and tabs at both ends, and carriage returns at the right end only.
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

void CIniProfile::SetPath(std::string path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = std::move(path);
}

std::string CIniProfile::Path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

// A missing or unreadable file gives empty Data, so reads return their defaults and the first
// write creates the file.
CIniProfile::Data CIniProfile::Load() const
{
    Data d;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return d;
    std::string line;
    Section* cur = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string t = trim(line);
        // A trimmed line starting with '[' and holding a ']' is a header; text after the first ']'
        // is ignored, so "[Net] ;x" opens section "Net".
        if (!t.empty() && t.front() == '[' && t.find(']') != std::string::npos) {
            Section s;
            s.name = trim(t.substr(1, t.find(']') - 1));
            d.sections.push_back(std::move(s));
            // cur is taken again after every push_back, so a reallocation of sections never leaves
            // it pointing at freed memory.
            cur = &d.sections.back();
            continue;
        }
        Entry e;
        size_t eq = line.find('=');
        // Only lines with '=' not starting with ';' become keys, trimmed on both sides, so "Port =
        // 6001" is saved back as "Port=6001"; " = x" has an empty key and stays raw.
        if (eq != std::string::npos && !t.empty() && t.front() != ';') {
            e.key = trim(line.substr(0, eq));
            e.value = trim(line.substr(eq + 1));
        }
        if (e.key.empty())
            e.raw = line;
        if (cur)
            cur->entries.push_back(std::move(e));
        else
            d.preamble.push_back(std::move(e));
    }
    return d;
}

bool CIniProfile::Save(const Data& d) const
{
    std::string out;
    auto put = [&out](const Entry& e) {
        if (e.key.empty())
            out += e.raw;
        else
            out += e.key + "=" + e.value;
        out += "\r\n";
    };
    for (const Entry& e : d.preamble)
        put(e);
    for (const Section& s : d.sections) {
        out += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries)
            put(e);
    }

    // Write a sibling temp file, sync it and rename it over the profile, so
    // a crash mid-write never leaves a half-written profile behind.
    std::string tmp = m_path + ".tmpXXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    // mkstemp fills in the XXXXXX and creates the file with mode 0600 next to the profile, so the
    // rename stays on one file system.
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    const char* p = out.data();
    size_t left = out.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // Keep the usual permissions of a user file rather than mkstemp's 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(name.data(), m_path.c_str()) != 0)
        ok = false;
    // On any failure the temporary file is removed and the profile keeps its earlier content.
    if (!ok)
        ::unlink(name.data());
    return ok;
}

// Searches every section of that name in file order and returns the first matching key, so
// duplicate sections read as one.
std::string CIniProfile::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& def) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Data d = Load();
    for (const Section& s : d.sections) {
        if (!iequals(s.name, section))
            continue;
        for (const Entry& e : s.entries)
            if (!e.key.empty() && iequals(e.key, key))
                return e.value;
    }
    return def;
}

int CIniProfile::GetProfileInt(const std::string& section, const std::string& key, int def) const
{
    // Examples: a missing or empty value gives def, "abc" gives 0, "12x" gives 12, "99999999999"
    // gives 2147483647.
    std::string v = GetProfileString(section, key, std::string());
    if (v.empty())
        return def;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (end == v.c_str())
        return 0; // a value that is not a number reads as 0, as with the profile functions
    // Checked against the int limits too, since with a 64-bit long strtol can succeed with a value
    // an int cannot hold.
    if (errno == ERANGE || n > 2147483647L || n < -2147483647L - 1)
        return n < 0 ? int(-2147483647 - 1) : 2147483647;
    return int(n);
}

std::vector<std::string> CIniProfile::GetSectionKeys(const std::string& section) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> keys;
    Data d = Load();
    for (const Section& s : d.sections) {
        if (!iequals(s.name, section))
            continue;
        for (const Entry& e : s.entries)
            if (!e.key.empty())
                keys.push_back(e.key);
    }
    return keys;
}

bool CIniProfile::CanStore(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

bool CIniProfile::WriteProfileString(const std::string& section, const char* key, const char* value)
{
    // A line break would end the line early and let the rest of the text
    // stand as lines of their own (new keys, even new sections): such a
    // name or value cannot be stored raw, so the write is refused.
    if (!CanStore(section) || (key && !CanStore(key)) || (value && !CanStore(value)))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Data d = Load();
    std::vector<size_t> copies; // every section of that name: reads see them all
    for (size_t i = 0; i < d.sections.size(); ++i)
        if (iequals(d.sections[i].name, section))
            copies.push_back(i);
    if (!key) {
        if (copies.empty())
            return true;
        // Erased from the back so the indices still to be used stay valid.
        for (auto it = copies.rbegin(); it != copies.rend(); ++it)
            d.sections.erase(d.sections.begin() + long(*it));
        return Save(d);
    }
    if (!value) {
        bool found = false;
        for (size_t i : copies) {
            std::vector<Entry>& entries = d.sections[i].entries;
            const auto gone = std::remove_if(entries.begin(), entries.end(), [key](const Entry& e) {
                return !e.key.empty() && iequals(e.key, key);
            });
            // Whether anything matched is noted before erase; a delete that found nothing leaves
            // the file untouched and returns true.
            found = found || gone != entries.end();
            entries.erase(gone, entries.end());
        }
        return found ? Save(d) : true;
    }
    if (copies.empty()) {
        d.sections.push_back(Section{section, {}});
        copies.push_back(d.sections.size() - 1);
    }
    // An existing key is updated where reads find it first.
    for (size_t i : copies) {
        for (Entry& e : d.sections[i].entries) {
            if (!e.key.empty() && iequals(e.key, key)) {
                e.value = value;
                return Save(d);
            }
        }
    }
    // New keys go after the first copy's last key, ahead of trailing blank lines.
    std::vector<Entry>& entries = d.sections[copies.front()].entries;
    size_t pos = entries.size();
    // Walks back over blank raw lines only, so with entries [a=1, "", ""] the new key lands at
    // position 1; a comment line stops the walk and the key goes after it.
    while (pos > 0 && entries[pos - 1].key.empty() && trim(entries[pos - 1].raw).empty())
        --pos;
    entries.insert(entries.begin() + long(pos), Entry{key, value, {}});
    return Save(d);
}

bool CIniProfile::WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    return WriteProfileString(section, key.c_str(), std::to_string(value).c_str());
}

CIniProfile& AppProfile()
{
    static CIniProfile profile;
    return profile;
}
