// The library on a Korean system (the test runs with a Korean locale): while
// its dialog runs, Qt's standard buttons read Korean even when the calling
// program installed no translation of Qt's own texts.
#include "netkiln/netkiln.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(NetkilnExportKorean, QtStandardButtonsReadKorean)
{
    QString yes;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer.stop();
        QMessageBox box; // as the dialog's own Yes/No question shows it
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        yes = box.button(QMessageBox::Yes)->text();
        dlg->findChild<QPushButton*>("1")->click();
    });
    timer.start(10);
    DLLfunc_Eth2_Setting();
    EXPECT_EQ(yes, QString::fromUtf8("예(&Y)"));
}
