/*
 * Checks the English and Korean message tables that the program shows. Each Korean entry must be
 * non-empty and carry the same printf-style placeholders, in the same order, as the English entry
 * at its index. Chosen entries and two titles must match fixed text. The language identifier
 * passed to SelectMessageTable decides which table ShowMsg, Msg and SevenDataBitsMsg read from.
 */
#include "langid.h"
#include "messages.h"
#include "msgbox.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Collects, in order, each % followed by an optional 0, any digits and one of d, s, X or x, so
// "Total %dKB" gives {"%d"}. Forms such as "%-5d" are not collected. The lists are compared
// element by element, so a swapped %s and %d fails.
QStringList Placeholders(const QString& s)
{
    QStringList out;
    auto it = QRegularExpression("%(?:0?\\d*)[dsXx]").globalMatch(s);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

TEST(Messages, KoreanEntriesKeepThePlaceholdersOfTheirEnglishTwins)
{
    // MSG_COUNT bounds the index into both arrays.
    for (int i = 0; i < MSG_COUNT; ++i) {
        EXPECT_FALSE(g_strMsgKor[i].isEmpty()) << i;
        EXPECT_EQ(Placeholders(g_strMsgKor[i]), Placeholders(g_strMsgEng[i])) << "entry " << i;
    }
    // Pins two known placeholders so the loop above cannot pass merely because both tables lost
    // them.
    EXPECT_EQ(Placeholders(g_strMsgEng[MSG_OPEN_PORT_OR_FILE_ERROR]), QStringList{"%d"});
    EXPECT_EQ(Placeholders(g_strMsgEng[MSG_GRAY_NEEDS_8BIT]), QStringList{"%s"});
}

TEST(Messages, QuotedEntriesAndTwins)
{
    struct Case {
        int index;
        const char* eng;
        const char* kor; // nullptr: our own wording
    } cases[] = {
        {0, "Input the output file name!", nullptr},
        {4, "Error! Not found extened font data in file.", nullptr},
        {11, "TavroTool support only One device.\r\nThere are too many device connected!",
         "TavroTool은 하나의 USB장치만을 사용 할 수 있습니다.\r\n나머지 장치를 제거하십시오."},
        {17, "All bit image files are written in the NV Graphics memory of the printer.",
         "프린터의 기존 모든 이미지 데이터는 삭제됩니다."},
        {34, "Update Complete.\nPlease wait beep the buzzer.", "업데이트 완료.\n부저음이 5회 울릴때까지 기다리십시오."},
        {41, "m_QueueRead FULL!", nullptr},
        {42, "Communication error. Can not transimitted.", nullptr},
        {43, "Can't Read files any more!", "파일을 읽을 수 없습니다."},
        {47, "Imagep files that was defined with Log file is incorrect.", nullptr},
        {50, "Out of range the MAX NV memory Size!\r\nTotal NV Memory Size %dKB\r\n(NV User Memory + NV Graphic Memory)",
         nullptr},
        {59, "Update Complete.\nPlease wait beep the buzzer.",
         "업데이트 완료.\n 부저음이 2회 울리고 프린터가 자동으로 꺼질때까지 기다리십시오."},
        {62, "Please enter IP address between 1 ~ 254.", nullptr},
    };
    // Literals are UTF-8, hence fromUtf8, and the Korean side is checked only where kor is set.
    for (const Case& c : cases) {
        EXPECT_EQ(g_strMsgEng[c.index], QString::fromUtf8(c.eng)) << c.index;
        if (c.kor) {
            EXPECT_EQ(g_strMsgKor[c.index], QString::fromUtf8(c.kor)) << c.index;
        }
    }
    EXPECT_EQ(g_strMsgEng[20], g_strMsgEng[24]);
    // Entries 34 and 59 share English text but differ in Korean, so the Korean table is not
    // derived from the English text.
    EXPECT_EQ(g_strMsgEng[34], g_strMsgEng[59]);
    EXPECT_NE(g_strMsgKor[34], g_strMsgKor[59]);
    EXPECT_EQ(g_strTitle[TITLE_LOGO_SETUP], "TAVROSet : Quilo Image Logo Setup");
    EXPECT_EQ(g_strTitle[TITLE_USB2_INTERFACE], "TAVRO \r\nUSB-II Interface");
}

TEST(Messages, TableChosenByLanguageAndShownByIndex)
{
    // Captures each box that ShowMsg raises, in call order, with text, index and caption.
    MessageBoxRecorder rec;
    SelectMessageTable(LANGID_KOREAN);
    ShowMsg(MSG_QUEUE_FULL);
    // Taken while Korean is selected and checked after the switch back.
    const QString sevenBitsKor = SevenDataBitsMsg();
    SelectMessageTable(0x0409);
    ShowMsg(MSG_QUEUE_FULL);
    SelectMessageTable(0x0812); // another identifier than 0x0412 reads English
    EXPECT_EQ(Msg(MSG_COMPLETED), "COMPLETED");
    // Our own text beside the tables follows the chosen language too.
    EXPECT_TRUE(SevenDataBitsMsg().startsWith("Data Length is 7 Bits."));
    EXPECT_TRUE(sevenBitsKor.startsWith(QStringLiteral("데이터 길이")));
    auto r = rec.Records();
    // Two ShowMsg calls give two records: the first holds Korean text, the second English text.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, g_strMsgKor[MSG_QUEUE_FULL]);
    EXPECT_EQ(r[1].text, "m_QueueRead FULL!");
    EXPECT_EQ(r[1].index, MSG_QUEUE_FULL);
    EXPECT_EQ(r[1].caption, "TAVROSet");
}

} // namespace
