// INI profile file with the semantics of the Windows profile functions:
// sections and keys compare case-insensitively, values are stored raw (no
// quoting or escaping, so "C:\logos\a,b;c.bmp" survives unchanged), the order
// of sections and keys is kept, updates happen in place, and every write
// replaces the file atomically (temp file + rename).
#pragma once

#include <mutex>
#include <string>
#include <vector>

class CIniProfile {
public:
    CIniProfile() = default;
    explicit CIniProfile(std::string path) : m_path(std::move(path)) {}

    void SetPath(std::string path);
    std::string Path() const;

    // Reads return the default when the file, section or key is missing.
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& def = std::string()) const;
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;
    // All keys of a section in file order (empty when missing).
    std::vector<std::string> GetSectionKeys(const std::string& section) const;

    // Writes: value nullptr deletes the key; key nullptr deletes the section.
    // A section present more than once is read as one, so deletes remove the
    // key (or the section) from every copy. Returns false, leaving the file
    // as it was, when a section, key or value holds a line break (it cannot
    // be stored raw on one line) or when the file could not be written.
    bool WriteProfileString(const std::string& section, const char* key, const char* value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    // False for a text the file cannot keep on one line (a line break).
    static bool CanStore(const std::string& text);

private:
    struct Entry {
        std::string key;   // empty key: a line kept verbatim (comment/blank)
        std::string value;
        std::string raw;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    struct Data {
        std::vector<Entry> preamble; // lines before the first section
        std::vector<Section> sections;
    };

    Data Load() const;
    bool Save(const Data& d) const;

    mutable std::mutex m_mutex;
    std::string m_path;
};

// The application profile: the INI file set at start-up, used by every
// dialog of the program.
CIniProfile& AppProfile();
