/*
 * Exercises CProcess and the global logo list: adding and removing pictures, reuse of freed logo
 * numbers, capacity and converter refusals, the count and size texts, and the LOGO section of the
 * profile. Each test gets a LogoListTest fixture, which points the profile at a temporary folder,
 * empties the file chooser and records message boxes, and undoes the profile path and chooser when
 * it is destroyed. Helpers create mono PNG files on demand, read back the number column, and check
 * that the list columns, the number range and the free pool stay consistent. Tests drive the
 * process object, then read g_LogoList, globals such as g_nTotalImageBytes and g_nRefusedCount,
 * and the recorded message indexes.
 */
#include "ini.h"
#include "logotestutil.h"
#include "messages.h"
#include "msgbox.h"
#include "process.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <set>
#include <sys/stat.h>

namespace {

// Members are built in declaration order and destroyed in reverse. The globals guard therefore
// exists before, and outlives, the directory, the box recorder and the process.
struct LogoListTest : ::testing::Test {
    LogoGlobalsGuard globals;
    TempDir dir;
    MessageBoxRecorder boxes;
    CProcess process;

    LogoListTest()
    {
        // The profile file lives inside this test's temporary directory, so LOGO keys written by a
        // test land there.
        AppProfile().SetPath(dir.file("tavrotool.ini"));
        // An empty chooser keeps a chooser installed by another test from carrying over. The
        // destructor empties it again and clears the profile path.
        CProcess::SetFileChooser({});
    }
    ~LogoListTest() override
    {
        CProcess::SetFileChooser({});
        AppProfile().SetPath(std::string());
    }

    // A PNG picture of the given size in the test directory.
    QString Picture(int w, int h, const QString& name = QString())
    {
        // With no name, Picture(8, 8) yields "p8x8.png", the name the tests expect in the name
        // column. A name with a folder part needs that folder to exist first, which is why the
        // path test calls mkpath before this.
        const QString path = QString::fromStdString(dir.path()) + QLatin1Char('/') +
                             (name.isEmpty() ? QStringLiteral("p%1x%2.png").arg(w).arg(h) : name);
        // An existing file is reused. Repeated calls with the same size return the same path
        // without saving again.
        if (!QFile::exists(path)) {
            QImage img(w, h, QImage::Format_Mono);
            // On a Format_Mono image, fill(1) sets every pixel to colour index 1.
            img.fill(1);
            EXPECT_TRUE(img.save(path, "PNG"));
        }
        return path;
    }

    // Logo number of each row, in row order, so tests can compare whole lists.
    std::vector<int> Numbers() const
    {
        std::vector<int> v;
        for (int r = 0; r < g_LogoList.Rows(); ++r)
            v.push_back(LogoRowNumber(r));
        return v;
    }

    // Message index of each recorded box, in order, for comparison with the MSG_ constants.
    std::vector<int> MessageIndexes() const
    {
        std::vector<int> v;
        for (const MessageBoxRecord& r : boxes.Records())
            v.push_back(r.index);
        return v;
    }

    // Checks that every column has one entry per row, that numbers lie in 1..255 and appear once,
    // and that the free-pool cursor stays within the count, which stays within 0..255.
    void ExpectListConsistent() const
    {
        const int rows = g_LogoList.Rows();
        EXPECT_EQ(g_LogoList.m_astrName.size(), rows);
        EXPECT_EQ(g_LogoList.m_astrSize.size(), rows);
        EXPECT_EQ(g_LogoList.m_astrPath.size(), rows);
        std::set<int> seen;
        for (int n : Numbers()) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 255);
            EXPECT_TRUE(seen.insert(n).second) << "number " << n << " twice";
        }
        EXPECT_LE(process.m_nFreeNext, process.m_nFreeCount);
        EXPECT_LE(process.m_nFreeCount, 255);
        EXPECT_GE(process.m_nFreeCount, 0);
    }

    // Writes Logofile1, Logofile2, ... directly, so the section can hold paths WriteLogoSection
    // would not produce, such as a missing file. An ASSERT failure here returns only from this
    // helper.
    void WriteKeys(const std::vector<std::string>& values)
    {
        int n = 1;
        for (const std::string& v : values)
            ASSERT_TRUE(AppProfile().WriteProfileString("LOGO", ("Logofile" + std::to_string(n++)).c_str(), v.c_str()));
    }
};

// Four adds give 1..4 and a fifth gives 5. After 2 is removed, the next two adds take 2 and then
// 6. After 5 and 3 are removed, adds take 3 before 5, so reuse goes lowest first whatever the
// removal order.
TEST_F(LogoListTest, NewPicturesTakeRemovedNumbersLowestFirst)
{
    const QString pic = Picture(8, 8);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_EQ(Numbers().back(), 5);

    // RemoveImage takes a logo number, not a row index: this drops the second row.
    process.RemoveImage(2);
    ASSERT_TRUE(process.AddImage(0, pic));
    ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 4, 5, 2, 6}));

    process.RemoveImage(5);
    process.RemoveImage(3);
    ASSERT_TRUE(process.AddImage(0, pic));
    ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 4, 2, 6, 3, 5}));
    EXPECT_EQ(g_LogoList.m_strCountText, QStringLiteral("  6 / 255"));
    EXPECT_EQ(g_LogoList.m_astrNo.at(0), QStringLiteral("  1"));
    // The number column is right-aligned to width 3 and the size column to width 15. An 8x8 mono
    // picture is counted as 8 bytes.
    EXPECT_EQ(g_LogoList.m_astrSize.at(0), QStringLiteral("              8"));
    EXPECT_EQ(g_LogoList.m_astrName.at(0), QStringLiteral("p8x8.png"));
    EXPECT_TRUE(boxes.Records().empty());
    ExpectListConsistent();
}

// Two 16x8 pictures make 32 bytes, so each counts 16. Removing the unlisted number 7 leaves the
// count and the byte total as they are.
TEST_F(LogoListTest, RemovingTheLastRowAndUnknownNumbers)
{
    const QString pic = Picture(16, 8);
    ASSERT_TRUE(process.AddImage(0, pic));
    ASSERT_TRUE(process.AddImage(0, pic));
    process.RemoveImage(7); // not listed: nothing changes
    EXPECT_EQ(process.m_nCount, 2);
    EXPECT_EQ(g_nTotalImageBytes, 32);
    process.RemoveImage(1);
    process.RemoveImage(2);
    EXPECT_EQ(g_LogoList.Rows(), 0);
    EXPECT_EQ(g_LogoList.m_strCountText, QStringLiteral("  0 / 255"));
    // The default capacity is 384 KB.
    EXPECT_EQ(g_LogoList.m_strSizeText, QStringLiteral("  0 / 384 KByte"));
    EXPECT_EQ(g_nTotalImageBytes, 0);
    // With the list empty again, number 1 is given out anew.
    ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_EQ(Numbers(), (std::vector<int>{1}));
}

// All 255 numbers are taken. The 256th path does not exist, yet the message is MSG_TOO_MANY_FILES,
// so the count is checked before the file is opened.
TEST_F(LogoListTest, The256thPictureIsRefusedBeforeItIsLoaded)
{
    const QString pic = Picture(8, 8);
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(process.AddImage(0, pic));
    EXPECT_FALSE(process.AddImage(0, QStringLiteral("/nonexistent/x.png")));
    EXPECT_EQ(MessageIndexes(), (std::vector<int>{MSG_TOO_MANY_FILES}));
    EXPECT_EQ(boxes.Records().at(0).text, QStringLiteral("Can't Read files any more!"));
    EXPECT_EQ(g_LogoList.Rows(), 255);
    EXPECT_EQ(g_LogoList.m_strCountText, QStringLiteral("255 / 255"));
    ExpectListConsistent();
}

// A capacity of 1 KB is 1024 bytes. A 512x16 mono picture is 512 * 16 / 8 = 1024 bytes and just
// fits, so the 8-byte picture after it does not.
TEST_F(LogoListTest, CapacityRefusals)
{
    g_nNvCapacityKB = 1;
    ASSERT_TRUE(process.AddImage(0, Picture(512, 16))); // exactly 1024 bytes
    EXPECT_EQ(g_LogoList.m_strSizeText, QStringLiteral("  1 /   1 KByte"));

    // A new file that does not fit: its message, the count stays.
    EXPECT_FALSE(process.AddImage(0, Picture(8, 8)));
    EXPECT_EQ(MessageIndexes(), (std::vector<int>{MSG_NV_AREA_TOO_SMALL}));
    EXPECT_EQ(boxes.Records().at(0).text, QStringLiteral("NV-bitimage area too small"));
    EXPECT_EQ(process.m_nCount, 1);
    EXPECT_EQ(g_nRefusedCount, 0);

    // Stored pictures that do not fit: one message after a reset, their
    // numbers kept for reuse.
    boxes.Clear();
    // A nonzero first argument adds a stored picture under that number. Both refusals give a
    // single warning, and numbers 2 and 3 go to the refused list.
    EXPECT_FALSE(process.AddImage(2, Picture(8, 8)));
    EXPECT_FALSE(process.AddImage(3, Picture(8, 8)));
    EXPECT_EQ(MessageIndexes(), (std::vector<int>{MSG_LOGGED_IMAGE_INCORRECT2}));
    EXPECT_EQ(boxes.Records().at(0).type, MB_ICONWARNING);
    EXPECT_EQ(g_nRefusedCount, 2);
    EXPECT_EQ(process.m_nCount, 1);

    // A new file refused after them still gets its message, and no number 0
    // joins the refused numbers.
    boxes.Clear();
    // A new file (number 0) refused here leaves the refused count at 2.
    EXPECT_FALSE(process.AddImage(0, Picture(8, 8)));
    EXPECT_EQ(MessageIndexes(), (std::vector<int>{MSG_NV_AREA_TOO_SMALL}));
    EXPECT_EQ(g_nRefusedCount, 2);

    // Once the refused list is adopted and the capacity is restored, the three adds take 2, 3 and
    // then 4.
    process.AdoptRefusedNumbers();
    EXPECT_EQ(g_nRefusedCount, 0);
    g_nNvCapacityKB = 384;
    ASSERT_TRUE(process.AddImage(0, Picture(8, 8)));
    ASSERT_TRUE(process.AddImage(0, Picture(8, 8)));
    ASSERT_TRUE(process.AddImage(0, Picture(8, 8)));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4}));
    ExpectListConsistent();
}

// Bytes are rounded up to whole KB: 1025 gives 2, 1024 gives 1, and 393216 = 384 * 1024 gives 384.
// Both numbers are padded to width 3.
TEST_F(LogoListTest, SizeAndCountTexts)
{
    struct Case {
        long total;
        int capacity;
        const char* text;
    };
    for (const Case& c : {Case{1025, 384, "  2 / 384 KByte"}, Case{1024, 384, "  1 / 384 KByte"},
                          Case{0, 384, "  0 / 384 KByte"}, Case{393216, 384, "384 / 384 KByte"},
                          Case{2048, 64, "  2 /  64 KByte"}})
        EXPECT_EQ(LogoSizeText(c.total, c.capacity), QString::fromLatin1(c.text));
    EXPECT_EQ(LogoEmptySizeText(384), QStringLiteral("  0 / 384 KByte"));
    EXPECT_EQ(LogoCountText(7), QStringLiteral("  7 / 255"));
}

// The expected sizes fit rows padded to a multiple of 8. At 512 dots: 153 rows become 160, and 160
// * 64 bytes = 10240. Gray is four times that. At 384 dots: 115 rows become 120, and 120 * 48 =
// 5760.
TEST_F(LogoListTest, EstimateUsesThePrintWidth)
{
    struct Case {
        int maxDots;
        BOOL gray;
        int size;
    };
    // 1000 x 300: 153 rows at 512 dots, 115 rows at 384 dots.
    for (const Case& c : {Case{512, FALSE, 10240}, Case{512, TRUE, 40960}, Case{384, FALSE, 5760}}) {
        LogoGlobalsGuard::Clear();
        process.Reset();
        g_nMaxPrintDots = c.maxDots;
        g_bGrayPrint = c.gray;
        // A leftover resample width of 150 must not change the estimate; only g_nMaxPrintDots
        // counts.
        g_nResampleWidth = 150; // left behind by a preview
        ASSERT_TRUE(process.AddImage(0, Picture(1000, 300)));
        EXPECT_EQ(g_LogoList.m_astrSize.at(0).trimmed().toInt(), c.size) << c.maxDots;
        EXPECT_EQ(g_nTotalImageBytes, c.size);
    }
}

// At 512 dots, a 512-wide picture keeps its height. Mono accepts 1248 rows and refuses 1249, whose
// message shows it padded to 1256. Gray accepts 576 and refuses 577, reported as 584.
TEST_F(LogoListTest, PicturesTheConverterCannotTakeAreRefusedWithAMessage)
{
    struct Case {
        int w, h;
        BOOL gray;
        int maxDots;
        bool added;
        const char* text; // start of the message
    };
    const Case cases[] = {
        {512, 1248, FALSE, 512, true, nullptr},
        {512, 1249, FALSE, 512, false, "Image is too large to convert (512 x 1256 dots after scaling)."},
        {512, 576, TRUE, 512, true, nullptr},
        {512, 577, TRUE, 512, false, "Image is too large to convert (512 x 584 dots after scaling)."},
        {4000, 3, FALSE, 512, false, "Image is too flat to convert:"},
        {20, 20, FALSE, 0, false, "The maximum logo width is 0 dots."},
    };
    for (const Case& c : cases) {
        LogoGlobalsGuard::Clear();
        process.Reset();
        boxes.Clear();
        g_bGrayPrint = c.gray;
        g_nMaxPrintDots = c.maxDots;
        // "!= FALSE" turns the BOOL result into a bool for comparison with c.added.
        EXPECT_EQ(process.AddImage(0, Picture(c.w, c.h)) != FALSE, c.added) << c.w << "x" << c.h;
        EXPECT_EQ(g_LogoList.Rows(), c.added ? 1 : 0);
        EXPECT_EQ(process.m_nCount, c.added ? 1 : 0);
        if (c.text) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_TRUE(boxes.Records().at(0).text.startsWith(QString::fromUtf8(c.text)))
                << boxes.Records().at(0).text.toStdString();
            EXPECT_EQ(boxes.Records().at(0).type, MB_ICONWARNING);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
    // A stored picture refused that way leaves its number free.
    LogoGlobalsGuard::Clear();
    process.Reset();
    EXPECT_FALSE(process.AddImage(4, Picture(512, 1249)));
    EXPECT_EQ(g_nRefusedCount, 1);
    EXPECT_EQ(g_anRefused[0], 4);
}

// Commas, semicolons and spaces in a folder or file name survive writing and loading.
// g_anAutoCenter[0] holds the count written, and the name column holds only the file name.
TEST_F(LogoListTest, StoredPathsWithCommasSemicolonsAndSpacesSurvive)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("My Logos, v2; final"))));
    const QString path = Picture(24, 16, QStringLiteral("My Logos, v2; final/shop logo, main;1.png"));
    const QString other = Picture(8, 8);
    ASSERT_TRUE(WriteLogoSection({path, other}));
    EXPECT_EQ(g_anAutoCenter[0], 2);
    EXPECT_EQ(AppProfile().GetProfileString("LOGO", "Logofile1"), path.toStdString());

    EXPECT_EQ(process.LoadStoredList(), 2);
    ASSERT_EQ(g_LogoList.Rows(), 2);
    EXPECT_EQ(g_LogoList.m_astrPath.at(0), path);
    EXPECT_EQ(g_LogoList.m_astrName.at(0), QStringLiteral("shop logo, main;1.png"));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(g_nImageCount, 2);
}

// The profile keeps one path per line: a picture whose path holds a line
// break could not be listed at the next start, so it is refused when added,
// with a message, and its number stays free.
TEST_F(LogoListTest, PathWithALineBreakIsRefused)
{
    // Both LF and CR count as a line break.
    for (const char* name : {"two\nlines.png", "two\rlines.png"}) {
        SCOPED_TRACE(name);
        boxes.Clear();
        const QString path = Picture(24, 16, QString::fromUtf8(name));
        EXPECT_FALSE(process.AddImage(0, path));
        EXPECT_EQ(g_LogoList.Rows(), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(boxes.Records().at(0).text.startsWith(
            QStringLiteral("The file name holds a line break and cannot be kept in the image list.")))
            << boxes.Records().at(0).text.toStdString();
        EXPECT_EQ(boxes.Records().at(0).type, MB_ICONWARNING);
    }
    // After both refusals, the first new picture still takes number 1.
    EXPECT_TRUE(process.AddImage(0, Picture(8, 8)));
    EXPECT_EQ(Numbers(), std::vector<int>{1});
    ExpectListConsistent();
}

// LoadStoredList stops at the first missing file and returns 1. ReloadStoredList skips it instead,
// keeps key positions 1 and 3 as the numbers, and sets g_nImageCount to 3.
TEST_F(LogoListTest, MissingStoredFileInTheMiddle)
{
    const QString a = Picture(8, 8);
    const QString c = Picture(16, 8);
    WriteKeys({a.toStdString(), dir.file("gone.png"), c.toStdString()});

    // Opening the tool: the list ends before the missing file.
    EXPECT_EQ(process.LoadStoredList(), 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{1}));
    EXPECT_EQ(g_anAutoCenter[0], 1);
    EXPECT_EQ(g_nImageCount, 1);

    // Reset button: the missing file is skipped, the others keep their numbers.
    g_LogoList.ClearRows();
    process.Reset();
    process.ReloadStoredList();
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(g_nImageCount, 3);
    EXPECT_TRUE(boxes.Records().empty());

    // New pictures never take a listed number, with or without the refused
    // numbers adopted first.
    ASSERT_TRUE(process.AddImage(0, a));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 2}));
    ASSERT_TRUE(process.AddImage(0, a));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 2, 4}));
    ExpectListConsistent();

    // The same result follows when the refused numbers are adopted after the reload.
    g_LogoList.ClearRows();
    process.Reset();
    process.ReloadStoredList();
    process.AdoptRefusedNumbers();
    ASSERT_TRUE(process.AddImage(0, a));
    ASSERT_TRUE(process.AddImage(0, a));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 2, 4}));
    ExpectListConsistent();
}

// A FIFO and a directory end the list just as a missing file does. mkfifo is POSIX, so this test
// needs a POSIX system.
TEST_F(LogoListTest, StoredPathThatIsNotARegularFileEndsTheList)
{
    const QString fifo = QString::fromStdString(dir.file("pipe.png"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    WriteKeys({Picture(8, 8).toStdString(), fifo.toStdString(), dir.path()});
    EXPECT_EQ(process.LoadStoredList(), 1);
    g_LogoList.ClearRows();
    process.Reset();
    process.ReloadStoredList();
    EXPECT_EQ(Numbers(), (std::vector<int>{1}));
}

// Starts full, then for four rounds removes alternate rows (the starting row alternates with round
// % 2), adds 60, removes the first third, adopts refused numbers and refills to 255. The
// invariants are checked after every step.
TEST_F(LogoListTest, PoolNeverOverflowsAndNumbersStayUnique)
{
    const QString pic = Picture(8, 8);
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(process.AddImage(0, pic));
    for (int round = 0; round < 4; ++round) {
        // Remove every other listed number, add some back, remove more.
        std::vector<int> numbers = Numbers();
        for (size_t i = round % 2; i < numbers.size(); i += 2)
            process.RemoveImage(numbers[i]);
        ExpectListConsistent();
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(process.AddImage(0, pic));
        ExpectListConsistent();
        numbers = Numbers();
        for (size_t i = 0; i < numbers.size() / 3; ++i)
            process.RemoveImage(numbers[i]);
        ExpectListConsistent();
        process.AdoptRefusedNumbers();
        while (g_LogoList.Rows() < 255)
            ASSERT_TRUE(process.AddImage(0, pic));
        ExpectListConsistent();
    }
    const std::vector<int> numbers = Numbers();
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 255u);
}

TEST_F(LogoListTest, AddFilesStopsAtTheFirstRefusal)
{
    QStringList chosen;
    bool accept = true;
    // The chooser hands back the chosen list and reports accept as the dialog result.
    CProcess::SetFileChooser([&](QStringList& files) {
        files = chosen;
        return accept;
    });

    // A cancelled chooser makes AddFiles return TRUE with nothing added. An accepted empty choice
    // returns FALSE.
    accept = false;
    EXPECT_TRUE(process.AddFiles());
    EXPECT_EQ(g_LogoList.Rows(), 0);

    accept = true;
    EXPECT_FALSE(process.AddFiles()); // OK without a file

    // At 1 KB, the 8-byte picture fits and the 2048-byte 512x32 one does not. The 16x8 after it is
    // never tried, so there is one row and one message.
    g_nNvCapacityKB = 1;
    chosen = {Picture(8, 8), Picture(512, 32), Picture(16, 8)};
    EXPECT_TRUE(process.AddFiles());
    EXPECT_EQ(Numbers(), (std::vector<int>{1}));
    EXPECT_EQ(MessageIndexes(), (std::vector<int>{MSG_NV_AREA_TOO_SMALL}));
}

// Writing three paths deletes Logofile4, Logofile5 and Logofile7 but keeps the unrelated "Other"
// key, and sets g_anAutoCenter[0] to 3.
TEST_F(LogoListTest, WritingTheSectionRemovesOlderKeys)
{
    WriteKeys({"/a.png", "/b.png", "/c.png", "/d.png", "/e.png"});
    ASSERT_TRUE(AppProfile().WriteProfileString("LOGO", "Logofile7", "/g.png"));
    ASSERT_TRUE(AppProfile().WriteProfileString("LOGO", "Other", "kept"));
    g_anAutoCenter[0] = 5;
    ASSERT_TRUE(WriteLogoSection({"/x.png", "/y.png", "/z.png"}));
    EXPECT_EQ(ReadLogoSection(), (QStringList{"/x.png", "/y.png", "/z.png"}));
    const std::vector<std::string> keys = AppProfile().GetSectionKeys("LOGO");
    EXPECT_EQ(keys, (std::vector<std::string>{"Logofile1", "Logofile2", "Logofile3", "Other"}));
    EXPECT_EQ(g_anAutoCenter[0], 3);

    // Reading stops at the first empty value.
    ASSERT_TRUE(AppProfile().WriteProfileString("LOGO", "Logofile2", ""));
    EXPECT_EQ(ReadLogoSection(), (QStringList{"/x.png"}));
}

// Model 2 sets 384 dots, threshold 128 and gray off. Model 5 sets 512 dots.
TEST_F(LogoListTest, OptionsOfAModel)
{
    g_nThreshold = 40;
    g_bGrayPrint = TRUE;
    ResetLogoOptions(2);
    EXPECT_EQ(g_nMaxPrintDots, 384);
    EXPECT_EQ(g_nThreshold, 128);
    EXPECT_FALSE(g_bGrayPrint);
    ResetLogoOptions(5);
    EXPECT_EQ(g_nMaxPrintDots, 512);
}

} // namespace
