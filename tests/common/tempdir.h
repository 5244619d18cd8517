// A temporary directory for one test, removed with everything in it at the
// end; optionally the working directory while the object lives.
#pragma once

#include <string>

class TempDir {
public:
    explicit TempDir(bool chdirInto = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_oldCwd;
};

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& data);
