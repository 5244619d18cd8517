/*
 * Exercises CMsgLog. Open truncates the file, Write formats printf-style text and appends it as
 * one line, "[YYYY/MM/DD hh:mm:ss] " plus text plus CRLF, and Close ends the log. Writes made
 * before Open or after a failed Open are dropped. The tests also check that the descriptor is
 * close-on-exec and text is cut at 255 characters. A second Open of a held file fails without
 * emptying it, symlinks and missing folders are refused, and lines from concurrent threads stay
 * whole.
 */
#include "msglog.h"
#include "tempdir.h"

#include <QRegularExpression>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The stamp is 22 characters: bracket, 10 for the date, space, 8 for the time, bracket and space.
const char* kStamp = "\\[\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\] ";

TEST(MsgLog, EntryIsStampTextCrLf)
{
    TempDir dir;
    CMsgLog log;
    log.Write("dropped before open");
    ASSERT_TRUE(log.Open(dir.file("error.log")));
    log.Write("WriteFile get error result [%d]", 5);
    // Text that already ends in CRLF gets another one, which the pattern below expects as an empty
    // line.
    log.Write("CPorts::Open() CreateFile error\r\n");
    // The log's descriptor is not handed on to programs started later.
    const auto logPath = std::filesystem::canonical(dir.file("error.log"));
    int logFds = 0;
    // Reads /proc/self/fd, so the check is Linux-only. Exactly one descriptor may resolve to the
    // log's canonical path.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec) != logPath)
            continue;
        ++logFds;
        int fd = std::stoi(e.path().filename().string());
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_EQ(logFds, 1);
    log.Close();
    QString text = QString::fromStdString(ReadWholeFile(dir.file("error.log")));
    QRegularExpression re(QString("^%1WriteFile get error result \\[5\\]\r\n%1CPorts::Open\\(\\) CreateFile error\r\n\r\n$")
                              .arg(kStamp));
    EXPECT_TRUE(re.match(text).hasMatch()) << text.toStdString();
}

TEST(MsgLog, OpenTruncatesAndLongTextIsCut)
{
    TempDir dir;
    WriteWholeFile(dir.file("error.log"), "old run\r\n");
    CMsgLog log;
    ASSERT_TRUE(log.Open(dir.file("error.log")));
    log.Write("%s", std::string(1000, 'a').c_str());
    log.Close();
    std::string text = ReadWholeFile(dir.file("error.log"));
    EXPECT_EQ(text.find("old run"), std::string::npos);
    // 1000 characters are cut to 255, giving 22 + 255 + 2 = 279 bytes.
    ASSERT_EQ(text.size(), 22u + 255u + 2u);
    EXPECT_EQ(text.substr(22, 255), std::string(255, 'a'));
    EXPECT_EQ(text.substr(277), "\r\n");
}

// A second program in the same folder does not get the log: it neither
// empties nor takes over the first one's file, which goes on growing whole.
TEST(MsgLog, SecondOpenLeavesTheHoldersFileAlone)
{
    TempDir dir;
    CMsgLog first;
    ASSERT_TRUE(first.Open(dir.file("error.log")));
    first.Write("first line");
    CMsgLog second;
    // While first holds the file, this Open fails, and the following Write is dropped.
    EXPECT_FALSE(second.Open(dir.file("error.log")));
    second.Write("not written");
    first.Write("second line");
    first.Close();
    QRegularExpression re(QString("^%1first line\r\n%1second line\r\n$").arg(kStamp));
    const std::string text = ReadWholeFile(dir.file("error.log"));
    EXPECT_TRUE(re.match(QString::fromStdString(text)).hasMatch()) << text;
    // Once the holder is gone the next program starts a fresh log.
    ASSERT_TRUE(second.Open(dir.file("error.log")));
    second.Close();
    // Once the holder has closed, Open succeeds and truncates to zero bytes.
    EXPECT_EQ(ReadWholeFile(dir.file("error.log")), "");
}

TEST(MsgLog, RefusesSymlinkAndFailedOpenWritesNothing)
{
    TempDir dir;
    WriteWholeFile(dir.file("victim"), "keep me");
    // error.log is a symlink to victim; Open must fail and leave victim's content unchanged.
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("error.log").c_str()), 0);
    CMsgLog log;
    EXPECT_FALSE(log.Open(dir.file("error.log")));
    log.Write("nothing");
    EXPECT_EQ(ReadWholeFile(dir.file("victim")), "keep me");
    EXPECT_FALSE(log.Open(dir.file("missing-dir/error.log")));
    // A failed Open leaves the log closed.
    EXPECT_FALSE(log.IsOpen());
}

TEST(MsgLog, ConcurrentWritersNeverInterleaveLines)
{
    TempDir dir;
    CMsgLog log;
    ASSERT_TRUE(log.Open(dir.file("error.log")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.Write("writer %d line %03d %s", t, i, std::string(100, char('a' + t)).c_str());
        });
    for (auto& th : threads)
        th.join();
    log.Close();
    QStringList lines = QString::fromStdString(ReadWholeFile(dir.file("error.log"))).split("\r\n");
    // 4 threads × 200 lines = 800 CRLF-terminated lines, so splitting leaves a trailing empty
    // 801st piece.
    ASSERT_EQ(lines.size(), 801);
    // The \2{99} requires all 100 letters to match the first, so a line mixing two threads' text
    // fails.
    QRegularExpression re(QString("^%1writer (\\d) line \\d{3} ([a-d])\\2{99}$").arg(kStamp));
    for (int i = 0; i < 800; ++i)
        ASSERT_TRUE(re.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

} // namespace
