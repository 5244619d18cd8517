/*
 * Checks CIniProfile against profile files in a temporary directory made fresh for each test.
 * Reads fall back to the caller's default when the file, section or key is absent, and they match
 * names without regard to case. Each write rewrites the whole file with CRLF line ends, keeping
 * order, comments and foreign lines, and puts a new file in place of the old one, so a failed
 * write leaves the old text whole.
 */
#include "ini.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Members are built in declaration order: dir first, then path inside it, then ini on that path.
// Moving ini above path would construct it from a string not yet built.
struct IniFixture : ::testing::Test {
    TempDir dir;
    std::string path = dir.file("TAVROTOOL.INI");
    CIniProfile ini{path};
};

TEST_F(IniFixture, MissingFileSectionOrKeyGivesDefault)
{
    EXPECT_EQ(ini.GetProfileString("LOGO", "Logofile1", "none"), "none");
    EXPECT_EQ(ini.GetProfileInt("USER", "X", 42), 42);
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile1", "a.bmp"));
    // Once the file exists, a missing key in a present section still gives the default, and so
    // does a present key in a missing section.
    EXPECT_EQ(ini.GetProfileString("LOGO", "Logofile2", "none"), "none");
    EXPECT_EQ(ini.GetProfileString("OTHER", "Logofile1", "none"), "none");
}

TEST_F(IniFixture, RawValuesSurviveRoundTrip)
{
    // The values carry separators, an equals sign, quotes, backslashes, inner spaces and non-ASCII
    // text. Each must come back exactly, apart from leading blanks.
    const char* values[] = {
        "C:\\logos\\a,b;c.bmp",
        "/home/user/My Logos/shop, main; v2.png",
        "  value with = sign and \"quotes\" and 'single'",
        "\\\\server\\share\\x.bmp",
        "한글 로고.bmp",
    };
    int i = 0;
    for (const char* v : values) {
        std::string key = "Logofile" + std::to_string(++i);
        ASSERT_TRUE(ini.WriteProfileString("LOGO", key.c_str(), v));
    }
    CIniProfile again(path);
    i = 0;
    for (const char* v : values) {
        std::string key = "Logofile" + std::to_string(++i);
        std::string expect = v;
        // Leading and trailing blanks are not part of a value, as in the
        // profile functions.
        expect.erase(0, expect.find_first_not_of(' '));
        // Only the third value starts with blanks, so it is expected back starting at "value
        // with".
        EXPECT_EQ(again.GetProfileString("LOGO", key), expect) << key;
    }
}

TEST_F(IniFixture, CaseInsensitiveSectionsAndKeysUpdateInPlace)
{
    ASSERT_TRUE(ini.WriteProfileString("FWDN20", "FOLDER", "/fw"));
    ASSERT_TRUE(ini.WriteProfileString("FWDN20", "FILE", "a.qob"));
    ASSERT_TRUE(ini.WriteProfileString("USER", "Speed", "3"));
    // Both names differ only in case, so this write must replace the FOLDER value rather than add
    // a second section or key.
    ASSERT_TRUE(ini.WriteProfileString("fwdn20", "folder", "/other"));
    EXPECT_EQ(ini.GetProfileString("Fwdn20", "Folder"), "/other");
    // Section and key order are kept and the update did not add a key.
    EXPECT_EQ(ReadWholeFile(path), "[FWDN20]\r\nFOLDER=/other\r\nFILE=a.qob\r\n[USER]\r\nSpeed=3\r\n");
}

TEST_F(IniFixture, DeleteKeyAndSection)
{
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile1", "a"));
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile2", "b"));
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile3", "c"));
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "logofile2", nullptr));
    EXPECT_EQ(ini.GetSectionKeys("LOGO"), (std::vector<std::string>{"Logofile1", "Logofile3"}));
    // A null key and a null value delete the whole section. With no section left, the file reads
    // back empty.
    ASSERT_TRUE(ini.WriteProfileString("logo", nullptr, nullptr));
    EXPECT_TRUE(ini.GetSectionKeys("LOGO").empty());
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST_F(IniFixture, DeletedKeyIsGoneFromEveryCopyOfASection)
{
    // A profile edited by hand may hold a section twice, and a key twice in
    // one section; reads see all of them, so a delete must remove them all.
    const std::string text = "[LOGO]\r\nLogofile1=/a.png\r\nLogofile2=/b.png\r\n"
                             "[USER]\r\nA=1\r\n"
                             "[logo]\r\nLogofile2=/old.png\r\nlogofile2=/older.png\r\nLogofile3=/c.png\r\n";
    // The text goes to disk without ini, yet the delete sees it, so each call works from the file
    // as it stands.
    WriteWholeFile(path, text);
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile2", nullptr));
    EXPECT_EQ(ini.GetProfileString("LOGO", "Logofile2", "none"), "none");
    EXPECT_EQ(ini.GetSectionKeys("LOGO"), (std::vector<std::string>{"Logofile1", "Logofile3"}));
    // In the second copy both spellings of Logofile2 go, while Logofile3 and the header stay. The
    // first copy keeps Logofile1, and [USER] is untouched.
    EXPECT_EQ(ReadWholeFile(path), "[LOGO]\r\nLogofile1=/a.png\r\n[USER]\r\nA=1\r\n[logo]\r\nLogofile3=/c.png\r\n");

    // Deleting the section removes every copy of it.
    WriteWholeFile(path, text);
    ASSERT_TRUE(ini.WriteProfileString("logo", nullptr, nullptr));
    EXPECT_TRUE(ini.GetSectionKeys("LOGO").empty());
    EXPECT_EQ(ReadWholeFile(path), "[USER]\r\nA=1\r\n");
}

TEST_F(IniFixture, LineBreaksThatWouldSplitTheLineAreRefused)
{
    const std::string text = "[DEVICELIST]\r\nDevice1=TAVRO63\r\n[LOGO]\r\nLogofile1=/a.png\r\n";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case puts a CR or LF into the value, key or section name. Written as given, it would
    // split the line, and in most cases the extra lines would set Device1 under DEVICELIST.
    const Case cases[] = {
        {"LOGO", "Logofile1", "/x.png\n[DEVICELIST]\nDevice1=EVIL"},
        {"LOGO", "Logofile2", "/x.png\r\n[DEVICELIST]\r\nDevice1=EVIL"},
        {"LOGO", "Logofile2", "/x\r.png"},
        {"LOGO", "Logofile2", "/x.png\n"},
        {"LOGO", "Logofile2\n[DEVICELIST]\nDevice1", "EVIL"},
        {"LOGO]\n[DEVICELIST", "Device1", "EVIL"},
        {"NEW\nDevice1=EVIL", "Key", "v"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(path, text);
        EXPECT_FALSE(ini.WriteProfileString(c.section, c.key, c.value)) << c.section << " " << c.key << " " << c.value;
        // A refused write must return false and leave the file byte for byte as it was.
        EXPECT_EQ(ReadWholeFile(path), text) << c.value;
        EXPECT_EQ(ini.GetProfileString("DEVICELIST", "Device1"), "TAVRO63");
    }
}

TEST_F(IniFixture, KeepsCommentsAndForeignLines)
{
    WriteWholeFile(path, "; made by hand\n[DEVICELIST]\n; rows\nDevice1=TAVRO63\n\n[USER]\nA=1\n");
    ASSERT_TRUE(ini.WriteProfileString("DEVICELIST", "Device2", "TAVRO67"));
    // The new key lands after the section's last key and before the blank line, and every line
    // comes back with CRLF.
    EXPECT_EQ(ReadWholeFile(path),
              "; made by hand\r\n[DEVICELIST]\r\n; rows\r\nDevice1=TAVRO63\r\nDevice2=TAVRO67\r\n\r\n[USER]\r\nA=1\r\n");
}

TEST_F(IniFixture, IntegersReadAndWrite)
{
    ASSERT_TRUE(ini.WriteProfileInt("USER", "Margin", -12));
    WriteWholeFile(dir.file("x.ini"), "[S]\nBig=99999999999\nText=abc\nEmpty=\n");
    CIniProfile other(dir.file("x.ini"));
    EXPECT_EQ(ini.GetProfileInt("USER", "Margin", 0), -12);
    // A number past the int range reads as the int maximum rather than wrapping.
    EXPECT_EQ(other.GetProfileInt("S", "Big", 0), 2147483647);
    // Text that is no number reads as 0, while an empty value gives the default.
    EXPECT_EQ(other.GetProfileInt("S", "Text", 5), 0);
    EXPECT_EQ(other.GetProfileInt("S", "Empty", 5), 5);
}

TEST_F(IniFixture, FailedWriteLeavesTheGoodFile)
{
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile1", "good.bmp"));
    std::string before = ReadWholeFile(path);
    // Let the file-size limit cut the next write short (root is bound by it
    // too): the write must report failure and the old profile must stay whole.
    bool wrote;
    {
        // The old content "[LOGO]\r\nLogofile1=good.bmp\r\n" is already 28 bytes, so no rewrite
        // fits in 16. The limit ends with the block, before the file is read back.
        ScopedFileSizeLimit limit(16);
        wrote = ini.WriteProfileString("LOGO", "Logofile2", std::string(200, 'x').c_str());
    }
    EXPECT_FALSE(wrote);
    EXPECT_EQ(ReadWholeFile(path), before);
    // No temp file is left behind.
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++count;
    }
    // Only the profile itself may remain in the directory.
    EXPECT_EQ(count, 1);
}

TEST_F(IniFixture, WriteReplacesFileAtomically)
{
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile1", "a.bmp"));
    struct stat st1 {};
    ASSERT_EQ(stat(path.c_str(), &st1), 0);
    // A reader that opened the old file keeps seeing the old, whole content.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(ini.WriteProfileString("LOGO", "Logofile1", "b.bmp"));
    std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "[LOGO]\r\nLogofile1=a.bmp\r\n");
    struct stat st2 {};
    ASSERT_EQ(stat(path.c_str(), &st2), 0);
    // A different inode shows that the path now names a new file rather than the old one rewritten
    // in place.
    EXPECT_NE(st1.st_ino, st2.st_ino);
}

} // namespace
