/*
 * Owns a per-test temporary directory made with mkdtemp, optionally entered as the working
 * directory and left again before deletion. It also holds whole-file read and write helpers, and a
 * scoped lower soft file size limit with SIGXFSZ ignored; each scoped object's destructor undoes
 * what its constructor changed.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

TempDir::TempDir(bool chdirInto)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrotest.XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy; on
    // failure the path stays empty and nothing is entered or removed.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        m_path = buf.data();
    if (chdirInto && !m_path.empty()) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            m_oldCwd = cwd;
        // Clearing the old directory on a failed chdir keeps the destructor from changing
        // directory.
        if (chdir(m_path.c_str()) != 0)
            m_oldCwd.clear();
    }
}

TempDir::~TempDir()
{
    // The old directory is restored before the tree is removed; a failed chdir is ignored.
    if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0) {
    }
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteWholeFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return bool(out);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // SIGXFSZ is ignored before the limit drops, so a write past it fails with EFBIG instead of
    // ending the process.
    sigaction(SIGXFSZ, &ignore, &m_oldAction);
    getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    rlimit lim = m_oldLimit;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    sigaction(SIGXFSZ, &m_oldAction, nullptr);
}
