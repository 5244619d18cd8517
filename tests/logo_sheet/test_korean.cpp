// The logo sheet on a Korean system (the test runs with a Korean locale):
// the pages' Korean labels, the Korean messages, and the capacity notice
// that stays English.
#include "logosheetrig.h"

#include "langid.h"
#include "logolist.h"
#include "messages.h"
#include "page1selection.h"
#include "page3upload.h"
#include "page4print.h"
#include "page5setup.h"
#include "ports.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

// Needs a Korean locale. It selects the Korean message table and switches back to English on its
// last line.
TEST(Korean, PageLabelsAndMessages)
{
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    SelectMessageTable(LANGID_KOREAN);
    LogoRig rig(RigLink::Serial, MODEL_TAVRO63);
    rig.List({rig.Picture("a.png", 16, 8)});
    g_LogoList.m_strSizeText = QStringLiteral("200 / 384 KByte");
    // With MODEL_TAVRO63, opening the sheet raises one box: the capacity notice, in English.
    rig.OpenSheet();
    // The capacity notice is English on Korean systems too.
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{QStringLiteral("TAVRO63/65 NV graphic memory size is 128Kbytes.")}));
    rig.boxes.Clear();
    auto* select = rig.Find<CPage1Selection>();
    EXPECT_EQ(FindControl<QLabel>(select, IDC_IMAGE_COUNT_LABEL)->text(), QStringLiteral("이미지 파일 갯수"));
    // With no row selected, Remove shows MSG_NO_IMAGE_SELECTED from the Korean table.
    select->OnRemove();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{g_strMsgKor[MSG_NO_IMAGE_SELECTED]}));

    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    auto* upload = rig.Find<CPage3Upload>();
    // Pairs of control ID and the Korean text each label must show.
    const std::pair<int, const char*> uploadLabels[] = {{1057, "이미지 목록"}, {1025, "프린터 이름"}, {1026, "프린터 포트"},
                                                        {1002, "이미지 파일 갯수"}, {1003, "전체 이미지 파일 크기"}};
    for (const auto& l : uploadLabels)
        EXPECT_EQ(FindControl<QLabel>(upload, l.first)->text(), QString::fromUtf8(l.second));
    EXPECT_EQ(FindControl<QPushButton>(upload, IDC_UPLOAD)->text(), QStringLiteral("전송"));
    EXPECT_EQ(FindControl<QGroupBox>(upload, 1024)->title(), QStringLiteral("프린터 정보"));

    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage4Print>()));
    auto* print = rig.Find<CPage4Print>();
    // Each radio button on the print page, by control ID, with its Korean caption.
    const std::pair<int, const char*> radios[] = {{1032, "전체"}, {1033, "선택"}, {1019, "일반"}, {1020, "가로 2배"},
                                                  {1021, "세로 2배"}, {1022, "가로2배 / 세로2배"},
                                                  {1039, "제목 없음"}, {1040, "제목 인쇄"}};
    for (const auto& r : radios)
        EXPECT_EQ(FindControl<QRadioButton>(print, r.first)->text(), QString::fromUtf8(r.second));
    EXPECT_EQ(FindControl<QGroupBox>(print, 1018)->title(), QStringLiteral("크기"));
    EXPECT_EQ(FindControl<QGroupBox>(print, 1031)->title(), QStringLiteral("제목"));
    EXPECT_EQ(FindControl<QPushButton>(print, IDC_PRINT)->text(), QStringLiteral("인쇄"));

    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    auto* setup = rig.Find<CPage5Setup>();
    // Setup page checkboxes and group titles, by control ID.
    EXPECT_EQ(FindControl<QCheckBox>(setup, 1064)->text(), QStringLiteral("파일로 출력"));
    EXPECT_EQ(FindControl<QCheckBox>(setup, 1020)->text(), QStringLiteral("농도조절인쇄"));
    EXPECT_EQ(FindControl<QCheckBox>(setup, 1021)->text(), QStringLiteral("STAR 에뮬레이션"));
    EXPECT_EQ(FindControl<QGroupBox>(setup, 1042)->title(), QStringLiteral("정보"));
    EXPECT_EQ(FindControl<QLabel>(setup, 1043)->text(), QStringLiteral("비트맵 이미지 전송"));
    EXPECT_EQ(FindControl<QGroupBox>(setup, 1055)->title(), QStringLiteral("설정"));
    EXPECT_EQ(FindControl<QLabel>(setup, 1056)->text(), QStringLiteral("인쇄 가능 영역"));
    EXPECT_EQ(FindControl<QGroupBox>(setup, 1049)->title(), QStringLiteral("프린터 정보"));

    // The upload asks in Korean.
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    // The size text is set to 1 KB, and the test goes to the setup page and back so the upload
    // page is entered again with that text.
    g_LogoList.m_strSizeText = QStringLiteral("  1 / 384 KByte");
    rig.boxes.Clear();
    // The scripted IDNO answers the one question asked. The test checks only that it is
    // MSG_CONFIRM_UPLOAD from the Korean table.
    rig.boxes.ScriptAnswers({IDNO});
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    upload->OnUpload();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{g_strMsgKor[MSG_CONFIRM_UPLOAD]}));
    SelectMessageTable(LANGID_ENGLISH);
}
