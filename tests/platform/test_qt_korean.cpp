// Qt's own texts on a Korean system (the test runs with a Korean locale):
// the standard buttons of the message boxes and the file dialog read Korean
// once Qt's translations are installed.
#include "guitest.h"
#include "langid.h"
#include "msgbox.h"
#include "qttranslations.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

TEST(QtKorean, StandardButtonsAndFileDialogReadKorean)
{
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    ASSERT_TRUE(InstallQtTranslations());

    // Real boxes, no recorder: each is answered with its last button.
    const struct Case {
        unsigned type;
        std::vector<std::pair<QMessageBox::StandardButton, QString>> buttons;
        int answer;
    } cases[] = {
        {MB_OK, {{QMessageBox::Ok, QString::fromUtf8("확인")}}, IDOK},
        {MB_YESNO, {{QMessageBox::Yes, QString::fromUtf8("예(&Y)")}, {QMessageBox::No, QString::fromUtf8("아니요(&N)")}}, IDNO},
        {MB_OKCANCEL, {{QMessageBox::Ok, QString::fromUtf8("확인")}, {QMessageBox::Cancel, QString::fromUtf8("취소")}},
         IDCANCEL},
    };
    for (const Case& c : cases) {
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen = true;
            for (const auto& [which, text] : c.buttons) {
                QAbstractButton* b = box->button(which);
                ASSERT_NE(b, nullptr) << c.type;
                EXPECT_EQ(b->text(), text) << c.type;
            }
            box->button(c.buttons.back().first)->click();
        });
        EXPECT_EQ(TavroMessageBox(QString::fromUtf8("알림"), c.type), c.answer) << c.type;
        EXPECT_TRUE(seen) << c.type;
    }

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.show();
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QString::fromUtf8("열기(&O)"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("취소"));
}
