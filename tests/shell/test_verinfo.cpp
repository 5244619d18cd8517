// The version reader: the program's own record, files without one, and
// malformed ELF files that must read 0.0.0.0 without harm.
#include "tempdir.h"
#include "verinfo.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The four version fields in the order major, minor, build, revision.
struct Version {
    int major, minor, build, revision;
};

Version Read(CFileVersionInfo& vi)
{
    return {vi.GetFileVersionMajor(), vi.GetFileVersionMinor(), vi.GetFileVersionBuild(),
            vi.GetFileVersionRevision()};
}

// Compares field by field so a failure names the field that differs.
void ExpectVersion(CFileVersionInfo& vi, Version v)
{
    Version got = Read(vi);
    EXPECT_EQ(got.major, v.major);
    EXPECT_EQ(got.minor, v.minor);
    EXPECT_EQ(got.build, v.build);
    EXPECT_EQ(got.revision, v.revision);
}

// A small ELF file: header, optional program header table and optional
// section header table, both pointing at one note area.
class ElfBuilder {
public:
    // is64 picks the ELF class and big the byte order every Put uses.
    ElfBuilder(bool is64, bool big) : m_64(is64), m_big(big) {}

    // Writes the low size bytes of v at off, growing b when needed; v=0x0102 with size 4 gives 00
    // 00 01 02 big-endian and 02 01 00 00 little-endian.
    void Put(std::vector<unsigned char>& b, size_t off, uint64_t v, int size) const
    {
        if (b.size() < off + size)
            b.resize(off + size);
        for (int i = 0; i < size; ++i) {
            int shift = m_big ? (size - 1 - i) * 8 : i * 8;
            b[off + i] = static_cast<unsigned char>(v >> shift);
        }
    }

    // A note with owner and type whose descriptor is the fixed information
    // with the given signature and version, plus one translation.
    std::vector<unsigned char> Note(const std::string& owner, uint32_t type, uint32_t signature, Version v,
                                    uint32_t descszOverride = 0) const
    {
        std::vector<unsigned char> n;
        // The name size counts the terminating NUL and is padded to a multiple of 4: "Tavro" gives
        // 6 and 8, "GNU" gives 4 and 4.
        size_t nameLen = owner.size() + 1, namePad = (nameLen + 3) / 4 * 4;
        // Thirteen 32-bit words of fixed information plus one translation of two 16-bit values
        // make 56 bytes.
        uint32_t descsz = 13 * 4 + 4;
        Put(n, 0, nameLen, 4);
        // A non-zero override writes a false descriptor size while the bytes stay 56 long; 0 keeps
        // the true size.
        Put(n, 4, descszOverride ? descszOverride : descsz, 4);
        Put(n, 8, type, 4);
        // Resizing fills the name padding with zeros, which also gives the NUL the copy leaves
        // out.
        n.resize(12 + namePad, 0);
        std::memcpy(&n[12], owner.c_str(), owner.size());
        size_t d = 12 + namePad;
        // Word 2 packs major and minor and word 3 build and revision, 16 bits each: {3, 1, 4,
        // 1592} gives 0x00030001 and 0x00040638; the other nine words stay 0.
        uint32_t words[13] = {signature, 0x10000, uint32_t(v.major << 16 | v.minor), uint32_t(v.build << 16 | v.revision)};
        for (int i = 0; i < 13; ++i)
            Put(n, d + i * 4, words[i], 4);
        // The translation follows the 52 bytes of fixed words, language first, then code page.
        Put(n, d + 52, 0x0412, 2);
        Put(n, d + 54, 949, 2);
        return n;
    }

    std::vector<unsigned char> File(const std::vector<unsigned char>& notes, bool sections, bool segments) const
    {
        // The header is 64 bytes for ELF64 and 52 for ELF32; bytes 0-6 hold the magic, the class
        // (2 for 64-bit), the byte order (2 for big-endian) and version 1.
        std::vector<unsigned char> b(m_64 ? 64 : 52, 0);
        b[0] = 0x7f; b[1] = 'E'; b[2] = 'L'; b[3] = 'F';
        b[4] = m_64 ? 2 : 1;
        b[5] = m_big ? 2 : 1;
        b[6] = 1;
        // Fixed layout in a 0x400-byte image: program headers at 0x100, notes at 0x200, section
        // headers at 0x300, so notes longer than 0x100 bytes would run into the section table.
        size_t noteOff = 0x200, phOff = 0x100, shOff = 0x300;
        b.resize(0x400, 0);
        if (!notes.empty())
            std::memcpy(&b[noteOff], notes.data(), notes.size());
        if (m_64) {
            // Only these header fields point at a table; both tables are written in every case, so
            // a false segments or sections flag hides that table from a reader.
            if (segments) { Put(b, 0x20, phOff, 8); Put(b, 0x36, 56, 2); Put(b, 0x38, 1, 2); }
            if (sections) { Put(b, 0x28, shOff, 8); Put(b, 0x3A, 64, 2); Put(b, 0x3C, 2, 2); }
            // Program header type 4 marks a note segment whose offset and file size cover the note
            // area, aligned to 4.
            Put(b, phOff, 4, 4);
            Put(b, phOff + 0x08, noteOff, 8);
            Put(b, phOff + 0x20, notes.size(), 8);
            Put(b, phOff + 0x30, 4, 8);
            size_t sh = shOff + 64; // section 0 is the null section
            // Section type 7 marks a note section with the same offset, size and 4-byte alignment.
            Put(b, sh + 4, 7, 4);
            Put(b, sh + 0x18, noteOff, 8);
            Put(b, sh + 0x20, notes.size(), 8);
            Put(b, sh + 0x30, 4, 8);
        } else {
            if (segments) { Put(b, 0x1C, phOff, 4); Put(b, 0x2A, 32, 2); Put(b, 0x2C, 1, 2); }
            if (sections) { Put(b, 0x20, shOff, 4); Put(b, 0x2E, 40, 2); Put(b, 0x30, 2, 2); }
            Put(b, phOff, 4, 4);
            Put(b, phOff + 0x04, noteOff, 4);
            Put(b, phOff + 0x10, notes.size(), 4);
            Put(b, phOff + 0x1C, 4, 4);
            // ELF32 section entries are 40 bytes, so section 1 starts 40 bytes into the table.
            size_t sh = shOff + 40;
            Put(b, sh + 4, 7, 4);
            Put(b, sh + 0x10, noteOff, 4);
            Put(b, sh + 0x14, notes.size(), 4);
            Put(b, sh + 0x20, 4, 4);
        }
        return b;
    }

private:
    bool m_64, m_big;
};

// Turns the image into a byte string for WriteWholeFile, keeping embedded zero bytes.
std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

} // namespace

TEST(VersionInfo, ProgramFileCarriesTheBuildVersion)
{
    CFileVersionInfo vi;
    ASSERT_TRUE(vi.Create());
    EXPECT_TRUE(vi.IsValid());
    ExpectVersion(vi, {2, 0, 0, 7});
    ASSERT_EQ(vi.GetTranslationCount(), 1);
    EXPECT_EQ(vi.GetTranslationLanguage(0), 0x0409);
    EXPECT_EQ(vi.GetTranslationCodePage(0), 0x04B0);

    // Reset drops the record: no longer valid, zero version and no translations.
    vi.Reset();
    EXPECT_FALSE(vi.IsValid());
    ExpectVersion(vi, {0, 0, 0, 0});
    EXPECT_EQ(vi.GetTranslationCount(), 0);
}

TEST(VersionInfo, WellFormedNotesOfEveryClassAndByteOrder)
{
    TempDir dir;
    struct Case {
        const char* what;
        bool is64, big, sections, segments;
    } cases[] = {
        {"64-bit little-endian, section table", true, false, true, false},
        {"64-bit little-endian, segments only", true, false, false, true},
        {"32-bit big-endian, section table", false, true, true, false},
        {"32-bit little-endian, segments only", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfBuilder elf(c.is64, c.big);
        // An unrelated note comes first and must be skipped.
        auto notes = elf.Note("GNU", 3, 0, {0, 0, 0, 0});
        // Each field of {3, 1, 4, 1592} differs, and the revision needs more than one byte.
        auto ours = elf.Note("Tavro", 1, VS_FFI_SIGNATURE, {3, 1, 4, 1592});
        notes.insert(notes.end(), ours.begin(), ours.end());
        ASSERT_TRUE(WriteWholeFile(dir.file("prog"), Bytes(elf.File(notes, c.sections, c.segments))));
        CFileVersionInfo vi;
        EXPECT_TRUE(vi.Create(dir.file("prog")));
        ExpectVersion(vi, {3, 1, 4, 1592});
        ASSERT_EQ(vi.GetTranslationCount(), 1);
        EXPECT_EQ(vi.GetTranslationLanguage(0), 0x0412);
        EXPECT_EQ(vi.GetTranslationCodePage(0), 949);
    }
}

TEST(VersionInfo, FilesWithoutAValidRecordReadZero)
{
    TempDir dir;
    ElfBuilder elf(true, false);
    const auto good = elf.Note("Tavro", 1, VS_FFI_SIGNATURE, {2, 0, 0, 7});
    auto truncatedElf = Bytes(elf.File(good, true, true));
    // 0x210 lies 16 bytes into the note area at 0x200, inside the owner name and before the
    // descriptor starts.
    truncatedElf.resize(0x210); // cut inside the note area

    struct Case {
        const char* what;
        std::string bytes;
        bool exists = true;
    } cases[] = {
        {"missing file", "", false},
        {"empty file", ""},
        {"not an ELF file", "MZ\x90\x00 this is not an executable"},
        {"ELF header only", Bytes(elf.File({}, false, false))},
        {"other owner", Bytes(elf.File(elf.Note("Tavr", 1, VS_FFI_SIGNATURE, {2, 0, 0, 7}), true, true))},
        {"other type", Bytes(elf.File(elf.Note("Tavro", 2, VS_FFI_SIGNATURE, {2, 0, 0, 7}), true, true))},
        {"wrong signature", Bytes(elf.File(elf.Note("Tavro", 1, 0xFEEF04BE, {2, 0, 0, 7}), true, true))},
        {"descriptor too short", Bytes(elf.File(elf.Note("Tavro", 1, VS_FFI_SIGNATURE, {2, 0, 0, 7}, 48), true, true))},
        {"descriptor past the area", Bytes(elf.File(elf.Note("Tavro", 1, VS_FFI_SIGNATURE, {2, 0, 0, 7}, 0x7FFFFFF0), true, true))},
        {"file cut inside the note", truncatedElf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("f");
        // Removing first keeps the previous case's bytes from staying at the shared path, which
        // the missing-file case needs.
        std::remove(path.c_str());
        if (c.exists) {
            ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        }
        CFileVersionInfo vi;
        vi.Create(); // a valid record first: a failed Create must clear it
        EXPECT_FALSE(vi.Create(path));
        EXPECT_FALSE(vi.IsValid());
        ExpectVersion(vi, {0, 0, 0, 0});
        EXPECT_EQ(vi.GetTranslationCount(), 0);
    }
}

TEST(VersionInfo, SharedLibraryWithoutRecordReadsZero)
{
    // The Socklane library is a real ELF file that carries no version record.
    CFileVersionInfo vi;
    EXPECT_FALSE(vi.Create(std::string(SOCKLANE_FILE)));
    ExpectVersion(vi, {0, 0, 0, 0});
}
