/*
 * Finds the version record embedded in an ELF program file and exposes its version numbers and
 * translation table. ElfReader checks the ELF identity, then scans the note sections and, failing
 * a match, the note segments for a note with the given owner and type. Every read is
 * bounds-checked against the file size, and a failed read clears the ok flag, which ends the
 * search. Create resolves the module's path, converts the descriptor's first 13 words from the
 * file's byte order and keeps the descriptor, so the translation pointer can point into it.
 */
#include "verinfo.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <limits.h>
#include <unistd.h>

namespace {

// Reads ELF files of either class and byte order.
class ElfReader {
public:
    // Ok() stays false unless the file opens, is not empty, holds 16 identity bytes, starts with
    // the ELF magic, has class 1 (32-bit) or 2 (64-bit) and data encoding 1 (little-endian) or 2
    // (big-endian). m_size bounds every later read.
    explicit ElfReader(const std::string& path) : m_in(path, std::ios::binary)
    {
        if (!m_in)
            return;
        m_in.seekg(0, std::ios::end);
        std::streamoff end = m_in.tellg();
        if (end <= 0)
            return;
        m_size = static_cast<std::uint64_t>(end);
        unsigned char ident[16];
        if (!ReadAt(0, ident, sizeof ident))
            return;
        if (std::memcmp(ident, "\x7f" "ELF", 4) != 0)
            return;
        if (ident[4] != 1 && ident[4] != 2)
            return;
        if (ident[5] != 1 && ident[5] != 2)
            return;
        m_b64 = ident[4] == 2;
        m_bBig = ident[5] == 2;
        m_ok = true;
    }

    bool Ok() const { return m_ok; }
    bool BigEndian() const { return m_bBig; }

    // Finds the descriptor of the first note with the given owner and type,
    // first among the note sections, then among the note segments.
    bool FindNote(const char* owner, DWORD type, std::vector<BYTE>& desc)
    {
        if (!m_ok)
            return false;
        // Header fields (offsets differ between the two classes).
        std::uint64_t phoff, shoff;
        unsigned phentsize, phnum, shentsize, shnum;
        if (m_b64) {
            phoff = U64(0x20);
            shoff = U64(0x28);
            phentsize = U16(0x36);
            phnum = U16(0x38);
            shentsize = U16(0x3A);
            shnum = U16(0x3C);
        } else {
            phoff = U32(0x1C);
            shoff = U32(0x20);
            phentsize = U16(0x2A);
            phnum = U16(0x2C);
            shentsize = U16(0x2E);
            shnum = U16(0x30);
        }
        // A header read that failed returned 0 and cleared m_ok, so the fields are checked here
        // before use.
        if (!m_ok)
            return false;

        // 64 and 40 are the ELF section header sizes; a smaller entry size would place the fields
        // read below outside the entry.
        const unsigned minSh = m_b64 ? 64 : 40;
        if (shoff && shentsize >= minSh) {
            for (unsigned i = 0; i < shnum && m_ok; ++i) {
                std::uint64_t sh = shoff + std::uint64_t(i) * shentsize;
                if (U32(sh + 4) != 7) // SHT_NOTE
                    continue;
                // sh_offset, sh_size and sh_addralign sit at 0x18, 0x20 and 0x30 in 64-bit section
                // headers and at 0x10, 0x14 and 0x20 in 32-bit ones.
                std::uint64_t off = m_b64 ? U64(sh + 0x18) : U32(sh + 0x10);
                std::uint64_t size = m_b64 ? U64(sh + 0x20) : U32(sh + 0x14);
                std::uint64_t align = m_b64 ? U64(sh + 0x30) : U32(sh + 0x20);
                if (m_ok && ScanNotes(off, size, align, owner, type, desc))
                    return true;
            }
        }
        // 56 and 32 are the program header sizes; p_type is at offset 0, followed by p_offset,
        // p_filesz and p_align at the offsets below.
        const unsigned minPh = m_b64 ? 56 : 32;
        if (phoff && phentsize >= minPh) {
            for (unsigned i = 0; i < phnum && m_ok; ++i) {
                std::uint64_t ph = phoff + std::uint64_t(i) * phentsize;
                if (U32(ph) != 4) // PT_NOTE
                    continue;
                std::uint64_t off = m_b64 ? U64(ph + 0x08) : U32(ph + 0x04);
                std::uint64_t size = m_b64 ? U64(ph + 0x20) : U32(ph + 0x10);
                std::uint64_t align = m_b64 ? U64(ph + 0x30) : U32(ph + 0x1C);
                if (m_ok && ScanNotes(off, size, align, owner, type, desc))
                    return true;
            }
        }
        return false;
    }

    // Decodes in the file's byte order: bytes 01 02 03 04 give 0x01020304 on a big-endian file and
    // 0x04030201 on a little-endian one.
    DWORD Word(const BYTE* p) const
    {
        return m_bBig ? (DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3])
                      : (DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0]);
    }
    WORD Half(const BYTE* p) const
    {
        return m_bBig ? WORD(p[0] << 8 | p[1]) : WORD(p[1] << 8 | p[0]);
    }

private:
    // Caps the size of a note area read into memory at 1 MiB.
    static constexpr std::uint64_t kMaxNoteArea = 1u << 20;

    bool ReadAt(std::uint64_t off, void* buf, std::uint64_t len)
    {
        // Compares len with m_size - off rather than off + len with m_size, so a huge offset
        // cannot wrap around; off <= m_size is checked first, which keeps the subtraction from
        // underflowing.
        if (off > m_size || len > m_size - off) {
            m_ok = false;
            return false;
        }
        // Clears any fail or end-of-file state left by an earlier read, which would otherwise make
        // this seek and read fail.
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(off));
        m_in.read(static_cast<char*>(buf), static_cast<std::streamsize>(len));
        if (!m_in) {
            m_ok = false;
            return false;
        }
        return true;
    }
    std::uint64_t U64(std::uint64_t off)
    {
        BYTE b[8] = {};
        if (!ReadAt(off, b, 8))
            return 0;
        // Each 4-byte half is decoded in the file's order; the half stored first is the high one
        // on big-endian files and the low one on little-endian files.
        std::uint64_t lo = Word(b), hi = Word(b + 4);
        return m_bBig ? (lo << 32 | hi) : (hi << 32 | lo);
    }
    DWORD U32(std::uint64_t off)
    {
        BYTE b[4] = {};
        return ReadAt(off, b, 4) ? Word(b) : 0;
    }
    unsigned U16(std::uint64_t off)
    {
        BYTE b[2] = {};
        return ReadAt(off, b, 2) ? Half(b) : 0;
    }

    bool ScanNotes(std::uint64_t off, std::uint64_t size, std::uint64_t align, const char* owner, DWORD type,
                   std::vector<BYTE>& desc)
    {
        // An area that is empty, too big or out of range returns false without clearing m_ok, so
        // the search goes on with the next header.
        if (size == 0 || size > kMaxNoteArea || off > m_size || size > m_size - off)
            return false; // an odd area is skipped, not fatal
        std::vector<BYTE> area(size);
        if (!ReadAt(off, area.data(), size))
            return false;
        // Name and descriptor are padded to 8 bytes when the area's alignment is 8, otherwise to
        // 4. With owner "Tavro", namesz is 6 with its NUL, padded to 8, so the descriptor starts
        // 20 bytes after the note; a 56-byte descriptor puts the next note at 76.
        const std::uint64_t pad = align == 8 ? 8 : 4;
        auto up = [pad](std::uint64_t v) { return (v + pad - 1) / pad * pad; };
        const std::uint64_t ownerLen = std::strlen(owner) + 1;
        std::uint64_t pos = 0;
        while (size - pos >= 12) {
            std::uint64_t namesz = Word(&area[pos]);
            std::uint64_t descsz = Word(&area[pos + 4]);
            DWORD ntype = Word(&area[pos + 8]);
            std::uint64_t name = pos + 12;
            // Each size is checked against what is left of the area before use, so a corrupt size
            // ends this area instead of reading past it.
            if (up(namesz) > size - name)
                return false;
            std::uint64_t d = name + up(namesz);
            if (descsz > size - d)
                return false;
            // namesz must equal strlen + 1, so the owner matches only with its terminating NUL.
            if (ntype == type && namesz == ownerLen && std::memcmp(&area[name], owner, ownerLen) == 0) {
                desc.assign(area.begin() + static_cast<std::ptrdiff_t>(d),
                            area.begin() + static_cast<std::ptrdiff_t>(d + descsz));
                return true;
            }
            // A matching note needs only descsz bytes, so a last note without padding is still
            // found; the padding is checked only before moving on.
            if (up(descsz) > size - d)
                return false;
            pos = d + up(descsz);
        }
        return false;
    }

    std::ifstream m_in;
    std::uint64_t m_size = 0;
    bool m_ok = false;
    bool m_b64 = false;
    bool m_bBig = false;
};

} // namespace

CFileVersionInfo::CFileVersionInfo()
{
    std::memset(&m_FileInfo, 0, sizeof m_FileInfo);
}

CFileVersionInfo::~CFileVersionInfo() = default;

std::string CFileVersionInfo::ModuleFileName(const void* addr)
{
    if (addr) {
        Dl_info info{};
        // dladdr fills dli_fname; for the main program it is not an absolute path, so the code
        // falls back to /proc/self/exe.
        if (dladdr(addr, &info) && info.dli_fname && info.dli_fname[0] == '/')
            return info.dli_fname;
        // The main program reports a name that is not a path: fall through.
    }
    char buf[PATH_MAX];
    // readlink does not add a terminating NUL, so the string is built from the returned length; n
    // of zero or less gives an empty name.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

BOOL CFileVersionInfo::Create(const void* addressInModule)
{
    std::string path = ModuleFileName(addressInModule);
    if (path.empty()) {
        // Resets here too, so a record from an earlier Create does not survive a failed lookup.
        Reset();
        return FALSE;
    }
    return Create(path);
}

BOOL CFileVersionInfo::Create(const std::string& path)
{
    Reset();
    ElfReader elf(path);
    std::vector<BYTE> desc;
    // The descriptor must hold at least the 52 bytes of the fixed file information.
    if (!elf.FindNote(TAVRO_NOTE_OWNER, TAVRO_NOTE_VERSION, desc) || desc.size() < sizeof(VS_FIXEDFILEINFO))
        return FALSE;

    // Each word is decoded from the file's byte order before the copy, so the fields and the
    // signature check are right on any host.
    DWORD words[13];
    for (int i = 0; i < 13; ++i)
        words[i] = elf.Word(&desc[size_t(i) * 4]);
    if (words[0] != VS_FFI_SIGNATURE)
        return FALSE;

    m_VersionData = std::move(desc);
    std::memcpy(&m_FileInfo, words, sizeof m_FileInfo);
    m_bValid = TRUE;
    m_bBigEndian = elf.BigEndian();
    // The rest after 52 bytes is the translation table: a 60-byte descriptor leaves 8 bytes, which
    // is 2 entries, and 1 to 3 trailing bytes are ignored. m_pTranslation points into
    // m_VersionData and stays valid until Reset or the next Create.
    const size_t rest = m_VersionData.size() - sizeof(VS_FIXEDFILEINFO);
    if (rest >= 4) {
        m_pTranslation = m_VersionData.data() + sizeof(VS_FIXEDFILEINFO);
        m_nTranslationCount = static_cast<int>(rest / 4);
    }
    m_nTranslationCur = 0;
    return m_bValid;
}

void CFileVersionInfo::Reset()
{
    // The translation pointer is cleared together with the buffer it points into.
    m_pTranslation = nullptr;
    m_nTranslationCount = 0;
    m_nTranslationCur = 0;
    std::memset(&m_FileInfo, 0, sizeof m_FileInfo);
    m_VersionData.clear();
    m_VersionData.shrink_to_fit();
    m_bValid = FALSE;
    m_bBigEndian = false;
}

// dwFileVersionMS 0x00020003 gives major 2 and minor 3; build and revision come from
// dwFileVersionLS in the same way.
WORD CFileVersionInfo::GetFileVersionMajor() const { return WORD(m_FileInfo.dwFileVersionMS >> 16); }
WORD CFileVersionInfo::GetFileVersionMinor() const { return WORD(m_FileInfo.dwFileVersionMS & 0xFFFF); }
WORD CFileVersionInfo::GetFileVersionBuild() const { return WORD(m_FileInfo.dwFileVersionLS >> 16); }
WORD CFileVersionInfo::GetFileVersionRevision() const { return WORD(m_FileInfo.dwFileVersionLS & 0xFFFF); }

// Half 0 is the first two bytes of entry i and half 1 the next two, so i = 1, half = 1 reads bytes
// 6 and 7 of the table, decoded in the byte order saved by Create. An index out of range, or no
// table at all, gives 0.
WORD CFileVersionInfo::TranslationHalf(int i, int half) const
{
    if (!m_pTranslation || i < 0 || i >= m_nTranslationCount)
        return 0;
    const BYTE* p = m_pTranslation + i * 4 + half * 2;
    return m_bBigEndian ? WORD(p[0] << 8 | p[1]) : WORD(p[1] << 8 | p[0]);
}

WORD CFileVersionInfo::GetTranslationLanguage(int i) const { return TranslationHalf(i, 0); }
WORD CFileVersionInfo::GetTranslationCodePage(int i) const { return TranslationHalf(i, 1); }
