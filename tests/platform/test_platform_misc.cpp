/*
 * Tests small platform helpers: the language id chosen from a locale, the default state of the
 * logging categories, the message-box recorder with its scripted answers, the plain-text form of a
 * shown box, and the hook that replaces TavroSleep.
 */
#include "delay.h"
#include "guitest.h"
#include "langid.h"
#include "logging.h"
#include "msgbox.h"

#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(LangId, KoreanLocalesOnly)
{
    struct Case {
        const char* name;
        unsigned short id;
    } cases[] = {
        {"ko_KR", 0x0412}, {"ko", 0x0412}, {"en_US", 0x0409}, {"de_DE", 0x0409},
        {"ja_JP", 0x0409}, {"C", 0x0409},  {"zh_CN", 0x0409},
    };
    // Korean locales, with or without a country, give one id. Every other locale here, C included,
    // gives the other.
    for (const Case& c : cases)
        EXPECT_EQ(LangIdFromLocale(QLocale(QString::fromLatin1(c.name))), c.id) << c.name;
}

// Debugger traces stay silent unless the logging rules turn them on.
TEST(Logging, TraceCategoriesAreOffByDefault)
{
    // Rules from the environment could turn these categories on, so the test skips rather than
    // fail.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set in the environment";
    for (const QLoggingCategory* c : {&lcTavroTool(), &lcNetkiln(), &lcAirvane()}) {
        EXPECT_FALSE(c->isDebugEnabled()) << c->categoryName();
        EXPECT_FALSE(c->isInfoEnabled()) << c->categoryName();
        EXPECT_TRUE(c->isWarningEnabled()) << c->categoryName();
    }
    EXPECT_STRNE(lcTavroTool().categoryName(), lcNetkiln().categoryName());
    EXPECT_STRNE(lcNetkiln().categoryName(), lcAirvane().categoryName());
}

TEST(MessageBox, RecorderCapturesAndScriptsAnswers)
{
    MessageBoxRecorder rec;
    // The script answers the first box with IDNO; once it is used up, a yes/no box gets IDYES. An
    // empty caption is recorded as TAVROSet, and a box given no index records -1.
    rec.ScriptAnswers({IDNO});
    EXPECT_EQ(TavroMessageBox("Sure?", MB_YESNO, QString(), 49), IDNO);
    EXPECT_EQ(TavroMessageBox("Again?", MB_YESNO), IDYES); // script used up
    EXPECT_EQ(TavroMessageBox("Notice text", MB_OK, "Notice"), IDOK);
    auto r = rec.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, "Sure?");
    EXPECT_EQ(r[0].caption, "TAVROSet");
    EXPECT_EQ(r[0].index, 49);
    EXPECT_EQ(r[1].index, -1);
    EXPECT_EQ(r[2].caption, "Notice");
}

// A shown box draws its text as it stands: file names and texts from a
// printer may look like markup.
TEST(MessageBox, ShownTextIsPlain)
{
    const QString text = "<b>logo</b>.bmp cannot be loaded.\n\rCheck the file.";
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // No recorder is active, so a real box opens. The hook reads it and then accepts it, which
    // makes the call return IDOK.
    OnNextModal([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    EXPECT_EQ(TavroMessageBox(text), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

TEST(MessageBox, WorkerThreadCallsAreRecordedToo)
{
    MessageBoxRecorder rec;
    std::thread t([] { TavroMessageBox("from worker"); });
    // Joining before Count makes sure the worker's call has been recorded.
    t.join();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Records()[0].text, "from worker");
}

TEST(MessageBox, NestedRecordersRestoreTheOuterOne)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        TavroMessageBox("inner");
        EXPECT_EQ(inner.Count(), 1u);
    }
    // Once the inner recorder ends, calls reach the outer one again; the inner call never did, so
    // the count is 1.
    TavroMessageBox("outer");
    EXPECT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Records()[0].text, "outer");
}

TEST(Delay, HookReplacesAndRestores)
{
    std::vector<int> seen;
    {
        ScopedDelayHook hook([&](int ms) { seen.push_back(ms); });
        TavroSleep(300);
        TavroSleep(10);
    }
    EXPECT_EQ(seen, (std::vector<int>{300, 10}));
    auto t0 = std::chrono::steady_clock::now();
    // With the hook gone the sleep is real, and seen stays at two entries.
    TavroSleep(20); // real sleep again
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
    EXPECT_EQ(seen.size(), 2u);
}
