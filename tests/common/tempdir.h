// A temporary directory for one test, removed with everything in it at the
// end; optionally the working directory while the object lives.
#pragma once

#include <csignal>
#include <string>
#include <sys/resource.h>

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

// Files of this process cannot grow beyond `bytes` while the object lives
// (root is bound by it too): a write that crosses the limit is cut short and
// the next one fails with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct sigaction m_oldAction {};
    rlimit m_oldLimit{};
};
