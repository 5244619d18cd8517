// The IP address control as the user types into it: a number above 255 is
// set to 255 in the field and a message names the valid range; the text a
// program sets never brings a message.
#include "guitest.h"
#include "ipaddressctrl.h"
#include "msgbox.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

TEST(IpAddressCtrl, NumbersAbove255AreClampedWithAMessage)
{
    const struct Case {
        const char* input;
        bool pasted; // at once, as from the clipboard; else key by key
        const char* shown;
        std::vector<QString> refused;
    } cases[] = {
        {"999.1.1.1", false, "255.1.1.1", {"999"}},
        {"192.168.256.1", false, "192.168.255.1", {"256"}},
        {"300.400.1.1", false, "255.255.1.1", {"300", "400"}},
        {"10.0.0.255", false, "10.0.0.255", {}},
        {"1x0.0.0.1", false, "10.0.0.1", {}},
        {"256.1.1.1", true, "255.1.1.1", {"256"}},
        {"172.16.0.9", true, "172.16.0.9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        MessageBoxRecorder boxes;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Address"));
        auto* ip = new CIpAddressCtrl(&window);
        window.show();
        if (c.pasted)
            ip->insert(QString::fromLatin1(c.input));
        else
            QTest::keyClicks(ip, QString::fromLatin1(c.input));
        EXPECT_EQ(ip->text(), c.shown);
        ASSERT_TRUE(WaitFor([&] { return boxes.Count() >= c.refused.size(); }));
        QCoreApplication::processEvents();
        const auto records = boxes.Records();
        ASSERT_EQ(records.size(), c.refused.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_TRUE(records[i].text.startsWith(c.refused[i] + QStringLiteral(" "))) << records[i].text.toStdString();
            EXPECT_TRUE(records[i].text.contains(QStringLiteral("0 ~ 255")));
            EXPECT_EQ(records[i].caption, "Address");
        }
    }
}

TEST(IpAddressCtrl, ProgramTextBringsNoMessage)
{
    MessageBoxRecorder boxes;
    CIpAddressCtrl ip;
    ip.setText(QStringLiteral("300.1.1.1"));
    ip.SetAddress(QStringLiteral("192.168.0.999"));
    EXPECT_EQ(ip.text(), "192.168.0.255");
    EXPECT_EQ(ip.Address(), "192.168.0.255");
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u);

    // A later change by the user that refuses nothing brings none either.
    QTest::keyClick(&ip, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u);
}
