// The library on a Korean system (the test runs with a Korean locale): its
// message boxes carry Qt's standard buttons in Korean even when the calling
// program installed no translation of Qt's own texts.
#include "airvane/airvane.h"

#include "mockdevtree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ExportsKorean, NoticeButtonReadsKorean)
{
    MockDeviceTree tree; // no printer: the dialog only shows its notice
    ScopedLibraryRoots roots(tree);
    QStringList buttons;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->accept();
        }
    });
    timer.start(20);
    EXPECT_EQ(WiFi_test(nullptr), 0);
    EXPECT_EQ(buttons, QStringList{QString::fromUtf8("확인")});
}
