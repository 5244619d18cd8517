// The user setup dialog end to end: driven by control id, with the printer
// double on the other side of a serial pty, the USB printer-class stand-in,
// the parallel stand-in or loopback TCP.
#include "usetuprig.h"

#include "ini.h"
#include "messages.h"
#include "ports.h"
#include "select.h"
#include "testprint.h"
#include "usersetup2dlg.h"
#include "usetupframe.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

Bytes Concat(const UsetupChunks& chunks)
{
    Bytes out;
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

Bytes ToBytes(const std::vector<BYTE>& v)
{
    return Bytes(v.begin(), v.end());
}

std::vector<int> Indices(const std::vector<MessageBoxRecord>& records)
{
    std::vector<int> out;
    for (const auto& r : records)
        out.push_back(r.index);
    return out;
}

// The control states that FullTable shows after Get Value.
void ExpectFullTableShown(const CUserSetup2Dlg& dlg, bool stopBitQueried)
{
    const std::pair<int, int> combos[] = {{1057, 1}, {1056, 2}, {1067, 1}, {1055, 2}, {1090, 1}, {1048, 2},
                                          {1115, 3}, {1069, 2}, {1053, 3}, {1054, 9}, {1068, 1}};
    for (auto [id, index] : combos)
        EXPECT_EQ(Combo(&dlg, id)->currentIndex(), index) << "combo " << id;
    for (int id : {1037, 1006, 1091, 1040, 1044, 1046, 1112, 1011, 1016, 1024, 1061, 1050, 1066})
        EXPECT_TRUE(Checked(&dlg, id)) << "radio " << id;
    EXPECT_EQ(Checked(&dlg, 1072), stopBitQueried);
    EXPECT_EQ(TextOf(&dlg, 1054), "16| PC1252 (Windows CP)");
    EXPECT_EQ(TextOf(&dlg, 1062), "180");
    EXPECT_EQ(TextOf(&dlg, 1026), "7");
    EXPECT_EQ(TextOf(&dlg, 1029), "5");
    EXPECT_EQ(TextOf(&dlg, 1063), "300");
    EXPECT_EQ(TextOf(&dlg, 1025), "12345678");
    EXPECT_EQ(TextOf(&dlg, 1021), " / 5");
    for (int id : {1067, 1055, 1026, 1029})
        EXPECT_TRUE(Ctl(&dlg, id)->isEnabled()) << id;
}

std::vector<uint8_t> QueryList(RigLink link)
{
    if (link == RIG_SERIAL || link == RIG_USB)
        return std::vector<uint8_t>(kQueryListSerialUsb.begin(), kQueryListSerialUsb.end());
    return std::vector<uint8_t>(kQueryListParallelNet.begin(), kQueryListParallelNet.end());
}

struct LinkModel {
    RigLink link;
    int model;
};

std::string LinkModelName(const testing::TestParamInfo<LinkModel>& info)
{
    return std::string(RigLinkName(info.param.link)) + "_model" + std::to_string(info.param.model);
}

class RoundTrip : public testing::TestWithParam<LinkModel> {};

} // namespace

// Get Value fills every control from the double's table; Set Value without a
// change writes back a frame that the double decodes to the same table.
TEST_P(RoundTrip, GetValueThenSetValueKeepsTheTable)
{
    const LinkModel p = GetParam();
    UsetupRig rig(p.link, p.model);
    const auto table = UsetupRig::FullTable(p.model);
    rig.handler->SetTable(table);

    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    ASSERT_EQ(rig.boxes.Count(), 0u);
    if (p.link == RIG_NETWORK) {
        EXPECT_TRUE(WaitFor([&] { return rig.dbl.Recorder().Count(DoubleEvent::CONNECT) == 1; })) // the test
            << rig.dbl.Recorder().Count(DoubleEvent::CONNECT);
    }
    if (p.link == RIG_PARALLEL) {
        EXPECT_TRUE(WaitFor([&] { return rig.handler->GsA0Count() == 1; }));
    }

    const bool selfTest = Button(dlg.get(), IDC_SELF_TEST)->isEnabled();
    ASSERT_TRUE(rig.GetValue(*dlg, "12345678")) << "values did not arrive";
    if (p.link == RIG_PARALLEL) {
        EXPECT_FALSE(Button(dlg.get(), IDC_EXIT)->isEnabled()); // the poll cycle holds the buttons
        ASSERT_TRUE(rig.WaitPollCycle(*dlg));
        EXPECT_EQ(Button(dlg.get(), IDC_SELF_TEST)->isEnabled(), selfTest);
        EXPECT_TRUE(WaitFor([&] { return rig.handler->GsA0Count() == 2; }));
        ASSERT_TRUE(WaitFor([&] {
            Bytes loose = rig.handler->LooseBytes();
            return loose.size() >= 5 && Bytes(loose.end() - 5, loose.end()) == Bytes(5, 0x00);
        }));
    }
    EXPECT_EQ(rig.handler->Queries(), QueryList(p.link));
    ExpectFullTableShown(*dlg, p.link == RIG_SERIAL || p.link == RIG_USB);
    EXPECT_EQ(rig.boxes.Count(), 0u);
    if (p.link == RIG_NETWORK) {
        EXPECT_TRUE(WaitFor([&] { return rig.dbl.Recorder().Count(DoubleEvent::CONNECT) == 2; }));
    }
    if (p.link == RIG_USB) {
        const Bytes sent = rig.dbl.Recorder().Sent();
        const Bytes escapedEnd = {0x1F, '1', 0x1B, 0x30}; // "1" and the escaped 00
        EXPECT_NE(std::search(sent.begin(), sent.end(), escapedEnd.begin(), escapedEnd.end()), sent.end())
            << "replies on the printer-class link are escaped";
    }

    rig.ClearSleeps();
    Click(dlg.get(), IDC_SET_VALUE);
    ASSERT_TRUE(WaitFor([&] { return rig.handler->ExitCount() == 1; }));
    EXPECT_EQ(rig.handler->EnterCount(), 1);
    EXPECT_EQ(rig.handler->SetFrames().size(), 1u);
    EXPECT_EQ(rig.handler->MalformedFrames(), 0);
    EXPECT_EQ(rig.handler->GetTable(), table);
    EXPECT_EQ(rig.boxes.Count(), 0u) << "no stop-bit notice without a click on it";
    // A parallel port gives the buttons back once it was opened again.
    EXPECT_TRUE(WaitFor([&] {
        return AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_EXIT, IDC_DEFAULT_SETTING});
    }));

    const std::vector<int> sleeps = rig.Sleeps();
    auto slept = [&](int ms) { return std::find(sleeps.begin(), sleeps.end(), ms) != sleeps.end(); };
    switch (p.link) {
    case RIG_SERIAL:
        EXPECT_TRUE(g_Ports.m_bOpen.load());
        EXPECT_FALSE(g_Ports.m_bThreadRun.load()) << "the watch thread is stopped by Set Value";
        break;
    case RIG_USB:
        EXPECT_TRUE(slept(USETUP_RELINK_MS));
        EXPECT_TRUE(g_Ports.m_bOpen.load()) << "reopened after the write";
        break;
    case RIG_PARALLEL:
        EXPECT_TRUE(slept(USETUP_PARALLEL_SETTLE_MS));
        EXPECT_TRUE(WaitFor([&] { return rig.handler->GsA0Count() == 3; })) << "GS a 0 after the reopen";
        break;
    case RIG_NETWORK:
        EXPECT_TRUE(slept(USETUP_RELINK_MS));
        EXPECT_TRUE(WaitFor([&] { return rig.dbl.Recorder().Count(DoubleEvent::CONNECT) == 3; }))
            << "one connection per exchange";
        break;
    }

    Click(dlg.get(), IDC_EXIT);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->ParserRunning());
    EXPECT_FALSE(g_Ports.m_bOpen.load());
}

INSTANTIATE_TEST_SUITE_P(Links, RoundTrip,
                         testing::Values(LinkModel{RIG_SERIAL, MODEL_TAVRO67}, LinkModel{RIG_SERIAL, MODEL_TAVRO63},
                                         LinkModel{RIG_USB, MODEL_TAVRO67}, LinkModel{RIG_PARALLEL, MODEL_TAVRO67},
                                         LinkModel{RIG_NETWORK, MODEL_TAVRO63}),
                         LinkModelName);

// Default Setting then Set Value writes the defaults; the stop-bit notice is
// shown once. Model 6 sends the new options, USB mode among them, and the
// link is closed afterwards; model 5 leaves them out and stays open.
TEST(UserSetupDialog, DefaultSettingThenSetValueWritesTheDefaults)
{
    const Bytes head = {0x1D, 0x28, 0x45};
    const Bytes common1 = {0xC1, 0x00, 0x00, 0xC4, 0xFF, 0x00, 0xC5, 0xFF, 0x00, 0xC6, 0x02, 0x00,
                           0xD5, 0x00, 0x00, 0xD4, 0x00, 0x00};
    const Bytes newOptions = {0xCC, 0x02, 0x00, 0xCE, 0x01, 0x00, 0xCD, 0x02, 0x00,
                              0xCF, 0x02, 0x00, 0xD0, 0x02, 0x00, 0xD2, 0x01, 0x00};
    const Bytes common2 = {0xD6, 0xFF, 0x00, 0xC7, 0x01, 0x0A, 0x03, 0x06, 0x00, 0x74, 0x01, 0x00, 0x76, 0x55,
                           0x00, 0xF2, 0x00, 0x00, 0xF3, 0x00, 0x00, 0xF4, 0x00, 0x00, 0xF5, 0x01, 0x03, 0xF6,
                           0x00, 0x00, 0x01, 0x01, 0x00, 0x02, 0x07, 0x00, 0xF7, 0x00, 0x01};
    const Bytes speed6 = {0xF9, 0x0E, 0x01}, speed5 = {0xF9, 0xDC, 0x00};
    const Bytes tail = {0xF8, 0x01, 0x01, 0xFB, 0x01, 0x01, 0xFD, 0x00, 0x01, 0xC3, 0x00, 0x00, 0xFC, 0x36,
                        0x34, 0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04};

    for (int model : {MODEL_TAVRO67, MODEL_TAVRO63}) {
        SCOPED_TRACE(model);
        UsetupRig rig(RIG_SERIAL, model);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());

        Click(dlg.get(), IDC_DEFAULT_SETTING);
        ASSERT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_CONFIRM_DEFAULTS});
        EXPECT_EQ(rig.handler->Queries().size(), 0u) << "nothing is sent";
        for (int id : {1055, 1029, 1026, 1067})
            EXPECT_FALSE(Ctl(dlg.get(), id)->isEnabled()) << id;
        EXPECT_EQ(TextOf(dlg.get(), 1047), model == MODEL_TAVRO63 ? "LEVEL 2" : "LEVEL 2");
        EXPECT_EQ(TextOf(dlg.get(), 1067), "30 Column");
        EXPECT_EQ(TextOf(dlg.get(), 1056), "384");
        EXPECT_EQ(TextOf(dlg.get(), 1055), "MEDIUM");

        rig.boxes.Clear();
        Click(dlg.get(), IDC_SET_VALUE);
        ASSERT_TRUE(WaitFor([&] { return rig.handler->ExitCount() == 1; }));
        const auto boxes = rig.boxes.Records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].index, MSG_STOP_BIT_WARNING);
        EXPECT_EQ(boxes[0].caption, "Notice");

        Bytes items = common1;
        if (model != MODEL_TAVRO63)
            items.insert(items.end(), newOptions.begin(), newOptions.end());
        items.insert(items.end(), common2.begin(), common2.end());
        const Bytes& speed = model == MODEL_TAVRO63 ? speed5 : speed6;
        items.insert(items.end(), speed.begin(), speed.end());
        items.insert(items.end(), tail.begin(), tail.end());
        Bytes frame = head;
        frame.push_back(uint8_t(items.size() + 1));
        frame.push_back(0x00);
        frame.push_back(0x05);
        frame.insert(frame.end(), items.begin(), items.end());
        ASSERT_EQ(rig.handler->SetFrames().size(), 1u);
        EXPECT_EQ(rig.handler->SetFrames()[0], frame);
        EXPECT_EQ(g_Ports.m_bOpen.load() != FALSE, model == MODEL_TAVRO63)
            << "with the USB-mode item the link is closed";

        // The notice is shown once.
        rig.boxes.Clear();
        Click(dlg.get(), IDC_SET_VALUE);
        EXPECT_TRUE(rig.boxes.Records().empty() || rig.boxes.Records()[0].index != MSG_STOP_BIT_WARNING);
        Click(dlg.get(), IDC_EXIT);
    }
}

// The two models' layouts and the profile section USER.
TEST(UserSetupDialog, LayoutByModel)
{
    const std::vector<int> newOptions = {1093, 1094, 1095, 1096, 1047, 1097, 1015, 1017, 1098, 1030,
                                         1031, 1099, 1022, 1023, 1101, 1033, 1036, 1106, 1041, 1042};
    for (int model : {MODEL_TAVRO67, MODEL_TAVRO63}) {
        SCOPED_TRACE(model);
        UsetupRig rig(RIG_SERIAL, model);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), "TAVROSet : User Setup");

        const bool m5 = model == MODEL_TAVRO63;
        for (int id : newOptions)
            EXPECT_EQ(Ctl(dlg.get(), id)->isHidden(), m5) << id;
        EXPECT_EQ(Ctl(dlg.get(), IDC_MAKER_LOGO)->isHidden(), !m5);
        EXPECT_TRUE(Ctl(dlg.get(), IDC_OEM_LOGO)->isHidden());
        EXPECT_EQ(Ctl(dlg.get(), 1056)->isEnabled(), !m5);
        EXPECT_EQ(Ctl(dlg.get(), 1057)->isEnabled(), !m5);
        for (int id : {1130, 1116, 1100, 1027, 1028, 1073, 1074})
            EXPECT_TRUE(Ctl(dlg.get(), id)->isHidden()) << id;

        QStringList speeds;
        for (int i = 0; i < Combo(dlg.get(), 1062)->count(); ++i)
            speeds << Combo(dlg.get(), 1062)->itemText(i);
        EXPECT_EQ(speeds, m5 ? QStringList({"230", "200", "180", "150"}) : QStringList({"270", "180", "150"}));
        EXPECT_EQ(Combo(dlg.get(), 1068)->count(), 4);
        EXPECT_EQ(Combo(dlg.get(), 1054)->count(), 36);
        EXPECT_EQ(Combo(dlg.get(), 1069)->itemText(5), "Other Bell(DK2)");
        EXPECT_EQ(TextOf(dlg.get(), 1058), "Reserved");
        EXPECT_FALSE(Ctl(dlg.get(), 1049)->isEnabled());
        EXPECT_FALSE(Ctl(dlg.get(), 1050)->isEnabled());
        const QString note = TextOf(dlg.get(), 1034);
        EXPECT_TRUE(note.startsWith(g_strConnBrief + "\n\rMax Print speed is based on "));
        // The connection text holds a port name from the system: shown as it stands.
        EXPECT_EQ(qobject_cast<QLabel*>(Ctl(dlg.get(), 1034))->textFormat(), Qt::PlainText);
        EXPECT_TRUE(note.endsWith(m5 ? " - TAVRO63III/65III :\t Max 230mm/s" : " - TAVRO67/67II/69/69II :\t Max 270mm/s\n\r"));

        // No setting has a value when the dialog opens.
        EXPECT_EQ(Combo(dlg.get(), 1054)->currentIndex(), -1);
        EXPECT_FALSE(Checked(dlg.get(), 1039) || Checked(dlg.get(), 1037));
        EXPECT_EQ(TextOf(dlg.get(), 1026), "1");
        EXPECT_EQ(TextOf(dlg.get(), 1025), "0");

        CIniProfile& ini = AppProfile();
        EXPECT_EQ(ini.GetProfileString("USER", "R_BUF_SZ3"), "4");
        EXPECT_EQ(ini.GetSectionKeys("USER").size(), 36u);
        EXPECT_EQ(ini.GetProfileString("USER", "CodePage16"), "16|WPC1252 (Windows CP)");
        EXPECT_EQ(ini.GetProfileString("USER", "CodePage255"), "254|SPACE PAGE");
        EXPECT_EQ(ini.GetProfileString("USER", "CodePage13", "none"), "none");
        Click(dlg.get(), IDC_EXIT);
    }
}

// Model 4 shows its OEM logo and marks the options it lacks as reserved.
TEST(UserSetupDialog, LayoutOfModel4)
{
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67I);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_FALSE(Ctl(dlg.get(), IDC_OEM_LOGO)->isHidden());
    EXPECT_TRUE(Ctl(dlg.get(), IDC_MAKER_LOGO)->isHidden());
    for (int id : {1015, 1017, 1082, 1097, 1101, 1033, 1036}) {
        EXPECT_EQ(TextOf(dlg.get(), id), "Reserved") << id;
        EXPECT_FALSE(Ctl(dlg.get(), id)->isEnabled()) << id;
    }
    for (int id : {1069, 1053, 1021})
        EXPECT_FALSE(Ctl(dlg.get(), id)->isEnabled()) << id;
    for (int id : {1102, 1048, 1104, 1038, 1040, 1107, 1043, 1044, 1108, 1045, 1046, 1106, 1041, 1042})
        EXPECT_TRUE(Ctl(dlg.get(), id)->isHidden()) << id;
    for (int id : {1093, 1094, 1096, 1047, 1103, 1090})
        EXPECT_FALSE(Ctl(dlg.get(), id)->isHidden()) << id;
    Click(dlg.get(), IDC_EXIT);
}

// Set Value writes only what has a value; the margin and the custom code go
// in every frame; nothing at all when nothing is known.
TEST(UserSetupDialog, SetValueWritesOnlyKnownSettings)
{
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());

    Click(dlg.get(), IDC_SET_VALUE);
    QTest::qWait(100);
    EXPECT_EQ(rig.dbl.Recorder().Received(), Bytes());
    EXPECT_EQ(rig.boxes.Count(), 0u);

    Type(dlg.get(), 1063, "10");
    Click(dlg.get(), IDC_SET_VALUE);
    ASSERT_TRUE(rig.dbl.Recorder().WaitReceived(8 + 15 + 9, 2000));
    Bytes expected = ToBytes({USETUP_ENTER.begin(), USETUP_ENTER.end()});
    const Bytes frame = {0x1D, 0x28, 0x45, 0x0A, 0x00, 0x05, 0xFA, 0x0A, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04};
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), USETUP_EXIT.begin(), USETUP_EXIT.end());
    EXPECT_EQ(rig.dbl.Recorder().Received(), expected);

    // The double records the bytes before its handler parses them: the
    // leave frame must be counted before the records are cleared.
    ASSERT_TRUE(WaitFor([&] { return rig.handler->ExitCount() == 1; }));

    // An invalid custom code is sent as 0 and shown as "0".
    Type(dlg.get(), 1025, "12G4");
    rig.handler->ClearRecords();
    Click(dlg.get(), IDC_SET_VALUE);
    ASSERT_TRUE(WaitFor([&] { return rig.handler->ExitCount() == 1; }));
    EXPECT_EQ(TextOf(dlg.get(), 1025), "0");
    EXPECT_EQ(rig.handler->Get(0xFF), (Bytes{0, 0, 0, 0}));
    Click(dlg.get(), IDC_EXIT);
}

// Numbers that do not fit their item are refused before anything is sent:
// the margin (0 to 512) and the one-byte image number (1 to 255) and lines
// (0 to 255).
TEST(UserSetupDialog, OutOfRangeNumbersAreRefused)
{
    struct Case {
        const char* name;
        int radio;    // the radio that makes the number part of the frame (0: none)
        int edit;
        const char* text;
        const char* notice;
    };
    const Case cases[] = {
        {"margin 600", 0, 1063, "600", "Please input a value between 0 ~ 512."},
        {"image 0", 1011, 1026, "0", "Please input a value between 1 ~ 255."},
        {"image 256", 1011, 1026, "256", "Please input a value between 1 ~ 255."},
        {"lines 300", 1016, 1029, "300", "Please input a value between 0 ~ 255."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        if (c.radio)
            Click(dlg.get(), c.radio);
        Type(dlg.get(), c.edit, c.text);
        Click(dlg.get(), IDC_SET_VALUE);
        const auto boxes = rig.boxes.Records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.notice);
        EXPECT_EQ(boxes[0].caption, "Notice");
        QTest::qWait(50);
        EXPECT_EQ(rig.dbl.Recorder().Received(), Bytes()) << "nothing is sent";
        EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_EXIT, IDC_DEFAULT_SETTING}));
        Click(dlg.get(), IDC_EXIT);
    }
}

// The printer is gone before Get Value: the message of the link and what
// follows it.
TEST(UserSetupDialog, PrinterGoneBeforeGetValue)
{
    struct Case {
        RigLink link;
        int message;
        bool dialogEnds;
        bool lockDown;
    };
    const Case cases[] = {
        {RIG_SERIAL, MSG_INIT_FAIL, true, false},
        {RIG_USB, MSG_INIT_FAIL, true, false},
        {RIG_PARALLEL, MSG_PORT_WRITE_ERROR, false, true},
        {RIG_NETWORK, MSG_PRINTER_CHECK_ERROR, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RigLinkName(c.link));
        UsetupRig rig(c.link, MODEL_TAVRO67);
        rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        // Unplugged: the printer hangs up and its device node goes away (so
        // a reopen cannot find a pty that another process got meanwhile).
        if (c.link == RIG_NETWORK) {
            rig.dbl.Stop();
        } else {
            rig.dbl.HangUp();
            rig.tree.SetNode(c.link == RIG_SERIAL ? "ttyS0" : c.link == RIG_USB ? "usb/lp0" : "lp0",
                             MockDeviceTree::NODE_NONE);
        }

        QSignalSpy finished(dlg.get(), &QDialog::finished);
        Click(dlg.get(), IDC_GET_VALUE);
        ASSERT_TRUE(WaitFor([&] { return rig.boxes.Count() > 0 && (!c.dialogEnds || finished.count() > 0); }));
        EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{c.message});
        EXPECT_EQ(finished.count(), c.dialogEnds ? 1 : 0);
        EXPECT_EQ(!dlg->isVisible(), c.dialogEnds);
        if (c.lockDown) {
            EXPECT_TRUE(NoneEnabled(dlg.get(), LockDownSet()));
            EXPECT_FALSE(g_Ports.m_bOpen.load());
            EXPECT_TRUE(Ctl(dlg.get(), IDC_SELF_TEST)->isEnabled());
        }
        if (c.link == RIG_NETWORK) {
            // Nothing looks read, nothing is locked.
            EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, 1039, 1063}));
            EXPECT_EQ(TextOf(dlg.get(), 1025), "0");
        }
        if (dlg->isVisible())
            Click(dlg.get(), IDC_EXIT);
        EXPECT_FALSE(dlg->ParserRunning());
    }
}

// A write of Set Value fails: the write-fail message and the lock-down; the
// buttons that Set Value disabled stay so.
TEST(UserSetupDialog, SetValueWriteFailureLocksDown)
{
    for (RigLink link : {RIG_SERIAL, RIG_USB, RIG_PARALLEL}) {
        SCOPED_TRACE(RigLinkName(link));
        UsetupRig rig(link, MODEL_TAVRO67);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        Type(dlg.get(), 1063, "10");
        rig.dbl.HangUp();
        Click(dlg.get(), IDC_SET_VALUE);
        EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_WRITE_FAIL});
        EXPECT_TRUE(NoneEnabled(dlg.get(), LockDownSet()));
        EXPECT_FALSE(Ctl(dlg.get(), IDC_EXIT)->isEnabled());
        EXPECT_FALSE(Ctl(dlg.get(), IDC_DEFAULT_SETTING)->isEnabled());
        EXPECT_FALSE(g_Ports.m_bOpen.load());
        dlg->reject(); // Escape still ends it
        EXPECT_FALSE(dlg->isVisible());
    }
}

// The network printer refuses connections: the dialog does not open; once
// open, no exchange looks like a success and the controls stay as they were.
TEST(UserSetupDialog, NetworkRefused)
{
    {
        UsetupRig rig(RIG_NETWORK, MODEL_TAVRO67);
        rig.dbl.Stop();
        auto dlg = rig.Open();
        ASSERT_TRUE(WaitFor([&] { return !dlg->isVisible(); }));
        EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_PRINTER_CHECK_ERROR});
        EXPECT_FALSE(dlg->ParserRunning());
    }
    UsetupRig rig(RIG_NETWORK, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    Type(dlg.get(), 1063, "10");
    rig.dbl.Stop();
    for (int button : {IDC_SET_VALUE, IDC_TEST_PRINT, IDC_SELF_TEST}) {
        SCOPED_TRACE(button);
        rig.boxes.Clear();
        rig.ClearSleeps();
        Click(dlg.get(), button);
        EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_PRINTER_CHECK_ERROR});
        EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_SELF_TEST, IDC_EXIT,
                                           IDC_DEFAULT_SETTING, 1039, 1063, 1025}));
        EXPECT_TRUE(rig.Sleeps().empty()) << "no wait after a connection that was not made";
    }
    EXPECT_EQ(TextOf(dlg.get(), 1063), "10");
    Click(dlg.get(), IDC_EXIT);
}

// The network printer drops the connection after the first query of Get
// Value: the queries that cannot be sent are a failure, reported as for a
// printer that cannot be reached, and the controls stay as they were.
TEST(UserSetupDialog, NetworkPrinterHangsUpDuringGetValue)
{
    UsetupRig rig(RIG_NETWORK, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    Misbehaviour mb;
    mb.hangUpAfterBytes = long(rig.dbl.Recorder().Received().size()) + 1;
    rig.dbl.SetMisbehaviour(mb);
    Click(dlg.get(), IDC_GET_VALUE);
    ASSERT_TRUE(WaitFor([&] { return rig.boxes.Count() > 0; }));
    EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_PRINTER_CHECK_ERROR});
    EXPECT_EQ(rig.dbl.Recorder().Received().size(), 7u) << "only the first query reached the printer";
    EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_SELF_TEST, IDC_EXIT,
                                       IDC_DEFAULT_SETTING, 1039, 1063, 1025}));
    Click(dlg.get(), IDC_EXIT);
}

// The test page and the self test reach the printer as the exact streams,
// on every link; the buttons come back after their pauses.
TEST(UserSetupDialog, TestPrintAndSelfTestStreams)
{
    const Bytes page = Concat(TestPrintChunks(false));
    const Bytes self = Concat(SelfTestChunks());
    ASSERT_EQ(page.size(), 360u);
    for (RigLink link : {RIG_SERIAL, RIG_USB, RIG_PARALLEL, RIG_NETWORK}) {
        SCOPED_TRACE(RigLinkName(link));
        UsetupRig rig(link, MODEL_TAVRO67);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        if (link == RIG_NETWORK) {
            ASSERT_TRUE(WaitFor([&] { return rig.dbl.Recorder().Count(DoubleEvent::CONNECT) == 1; }));
        }
        const int connects = rig.dbl.Recorder().Count(DoubleEvent::CONNECT);

        rig.ClearSleeps();
        Click(dlg.get(), IDC_TEST_PRINT);
        ASSERT_TRUE(WaitFor([&] { return rig.handler->Jobs().size() == 1; }));
        EXPECT_EQ(rig.handler->Jobs()[0].bytes, page);
        EXPECT_FALSE(rig.handler->Jobs()[0].selfTest);
        EXPECT_EQ(rig.Sleeps(), std::vector<int>{USETUP_TEST_PRINT_WAIT_MS});

        rig.ClearSleeps();
        Click(dlg.get(), IDC_SELF_TEST);
        ASSERT_TRUE(WaitFor([&] { return rig.handler->Jobs().size() == 2; }));
        EXPECT_EQ(rig.handler->Jobs()[1].bytes, self);
        EXPECT_TRUE(rig.handler->Jobs()[1].selfTest);
        EXPECT_EQ(rig.Sleeps(), std::vector<int>{USETUP_SELF_TEST_WAIT_MS});
        if (link == RIG_NETWORK) {
            EXPECT_TRUE(WaitFor([&] { return rig.dbl.Recorder().Count(DoubleEvent::CONNECT) == connects + 2; }));
        }

        EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_DEFAULT_SETTING, IDC_TEST_PRINT}));
        EXPECT_EQ(rig.boxes.Count(), 0u);
        Click(dlg.get(), IDC_EXIT);
    }
}

// A link that fails under the test page or the self test: the test page
// reports it and locks the dialog, the self test stops silently.
TEST(UserSetupDialog, TestPrintAndSelfTestFailures)
{
    for (RigLink link : {RIG_SERIAL, RIG_USB, RIG_PARALLEL}) {
        SCOPED_TRACE(RigLinkName(link));
        {
            UsetupRig rig(link, MODEL_TAVRO67);
            auto dlg = rig.Open();
            ASSERT_TRUE(dlg->isVisible());
            rig.dbl.HangUp();
            Click(dlg.get(), IDC_SELF_TEST);
            EXPECT_EQ(rig.boxes.Count(), 0u);
            EXPECT_TRUE(NoneEnabled(dlg.get(), {IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE}));
            EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_TEST_PRINT, IDC_EXIT, 1039, 1063}));

            Click(dlg.get(), IDC_TEST_PRINT);
            EXPECT_EQ(Indices(rig.boxes.Records()), std::vector<int>{MSG_WRITE_FAIL});
            EXPECT_TRUE(NoneEnabled(dlg.get(), LockDownSet()));
            EXPECT_FALSE(Ctl(dlg.get(), IDC_DEFAULT_SETTING)->isEnabled());
            EXPECT_TRUE(Ctl(dlg.get(), IDC_EXIT)->isEnabled());
            EXPECT_FALSE(g_Ports.m_bOpen.load());
            Click(dlg.get(), IDC_EXIT);
            EXPECT_FALSE(dlg->isVisible());
        }
    }
}

// The last frame of an exchange goes out only in part (here a file-size
// limit cuts the device's write short): the exchange failed and takes its
// failure path.
TEST(UserSetupDialog, LastFrameCutShortIsAFailedWrite)
{
    struct Case {
        const char* name;
        int button;
        rlim_t room; // bytes the device takes; the exchange writes from offset 0
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"test print", IDC_TEST_PRINT, 360 - 2, {MSG_WRITE_FAIL}}, // 2 bytes of CUT left out
        {"set value", IDC_SET_VALUE, 8 + 15 + 5, {MSG_WRITE_FAIL}}, // ENTER, the frame, part of EXIT
        {"get value", IDC_GET_VALUE, 25 * 7 + 3, {MSG_READ_FAIL}},  // part of the 26th query
        {"self test", IDC_SELF_TEST, 16 - 2, {}},                  // 2 bytes of CUT left out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsetupRig rig(RIG_USB, MODEL_TAVRO67);
        rig.tree.SetNode("usb/lp0", MockDeviceTree::NODE_FILE);
        const std::string node = rig.tree.Dev() + "/usb/lp0";
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        Type(dlg.get(), 1063, "10");
        ASSERT_EQ(ReadWholeFile(node), "");
        rig.ClearSleeps();
        {
            ScopedFileSizeLimit limit(c.room);
            Click(dlg.get(), c.button);
        }
        EXPECT_EQ(ReadWholeFile(node).size(), size_t(c.room));
        EXPECT_EQ(Indices(rig.boxes.Records()), c.messages);
        if (c.button == IDC_SELF_TEST) {
            EXPECT_TRUE(NoneEnabled(dlg.get(), {IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE}));
            EXPECT_EQ(rig.Sleeps(), std::vector<int>{}); // not the pause after a self test
        } else {
            EXPECT_TRUE(NoneEnabled(dlg.get(), LockDownSet()));
            EXPECT_FALSE(g_Ports.m_bOpen.load());
        }
        dlg->reject();
    }
}

// The rules of the setting controls.
TEST(UserSetupDialog, ControlRules)
{
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    QWidget* d = dlg.get();

    // 2-Color while the water mark is on: Yes keeps 2-Color with MEDIUM.
    Click(d, 1011);
    EXPECT_TRUE(Ctl(d, 1026)->isEnabled());
    rig.boxes.ScriptAnswers({IDYES});
    Click(d, 1006);
    EXPECT_TRUE(Checked(d, 1006));
    EXPECT_TRUE(Checked(d, 1009));
    EXPECT_FALSE(Ctl(d, 1026)->isEnabled());
    EXPECT_EQ(TextOf(d, 1055), "MEDIUM");
    EXPECT_TRUE(Ctl(d, 1055)->isEnabled());
    EXPECT_TRUE(Checked(d, 1112)) << "Upside-Down is disabled";

    // ... and No falls back to Black with the density combo disabled.
    Click(d, 1004);
    Click(d, 1011);
    rig.boxes.ScriptAnswers({IDNO});
    Click(d, 1006);
    EXPECT_TRUE(Checked(d, 1004));
    EXPECT_TRUE(Checked(d, 1011));
    EXPECT_FALSE(Ctl(d, 1055)->isEnabled());
    EXPECT_EQ(rig.boxes.Records().back().text,
              "Water mark print is impossible in Two-color print mode.\nDisable water mark function?");

    // Upside-Down with the water mark on is refused.
    rig.boxes.Clear();
    Click(d, 1111);
    EXPECT_EQ(rig.boxes.Count(), 1u);
    EXPECT_TRUE(Checked(d, 1112));

    // NV memory: 128 + 384 is over 448 KB; the changed combo is cleared.
    rig.boxes.Clear();
    Choose(d, 1057, 1);
    Choose(d, 1056, 6);
    const auto boxes = rig.boxes.Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].index, MSG_NV_SIZE_EXCEEDED);
    EXPECT_TRUE(boxes[0].text.contains("448KB"));
    EXPECT_EQ(Combo(d, 1056)->currentIndex(), -1);
    EXPECT_EQ(TextOf(d, 1057), "128");

    // 58mm selects 32 columns; the bell type sets the times label.
    Click(d, 1037);
    EXPECT_EQ(TextOf(d, 1067), "32 Column");
    EXPECT_TRUE(Ctl(d, 1067)->isEnabled());
    Choose(d, 1069, 4);
    EXPECT_EQ(TextOf(d, 1021), "Times");
    Choose(d, 1069, 1);
    EXPECT_EQ(TextOf(d, 1021), " / 5");

    // A user's change survives a rule that shows the values.
    Click(d, 1061);
    Click(d, 1004);
    Click(d, 1006);
    EXPECT_TRUE(Checked(d, 1061));

    // Default Setting answered No changes nothing.
    rig.boxes.Clear();
    rig.boxes.ScriptAnswers({IDNO});
    Click(d, IDC_DEFAULT_SETTING);
    EXPECT_TRUE(Checked(d, 1037));
    EXPECT_TRUE(Checked(d, 1061));
    EXPECT_EQ(TextOf(d, 1021), " / 5");

    // Default Setting answered Yes selects the first bell; its label follows.
    rig.boxes.ScriptAnswers({IDYES});
    Click(d, IDC_DEFAULT_SETTING);
    EXPECT_EQ(TextOf(d, 1069), "Quilo Bell");
    EXPECT_EQ(TextOf(d, 1021), "Times");

    // Enter in an edit does not end the dialog.
    Edit(d, 1063)->setFocus();
    QTest::keyClick(Edit(d, 1063), Qt::Key_Return);
    QTest::keyClick(Edit(d, 1025), Qt::Key_Enter);
    EXPECT_TRUE(dlg->isVisible());
    Click(d, IDC_EXIT);
    EXPECT_FALSE(dlg->isVisible());
}

// Network replies that outgrow the receive queue while the parser works:
// none is lost.
TEST(UserSetupDialog, NetworkRepliesLargerThanTheQueue)
{
    UsetupRig rig(RIG_NETWORK, MODEL_TAVRO67);
    rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
    rig.handler->SetReplyPadding(240); // 25 replies of about 250 bytes: more than 4096
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    ASSERT_TRUE(rig.GetValue(*dlg, "12345678"));
    ExpectFullTableShown(*dlg, false);
    Click(dlg.get(), IDC_EXIT);
}

// A printer that takes the queries but answers nothing: no value changes,
// no message, nothing locked.
TEST(UserSetupDialog, SilentPrinter)
{
    for (RigLink link : {RIG_SERIAL, RIG_USB, RIG_NETWORK}) {
        SCOPED_TRACE(RigLinkName(link));
        UsetupRig rig(link, MODEL_TAVRO67);
        rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
        Misbehaviour silent;
        silent.silent = true;
        rig.dbl.SetMisbehaviour(silent);
        auto dlg = rig.Open();
        ASSERT_TRUE(dlg->isVisible());
        Click(dlg.get(), IDC_GET_VALUE);
        ASSERT_TRUE(WaitFor([&] { return rig.handler->Queries().size() == QueryList(link).size(); }));
        QTest::qWait(100);
        EXPECT_EQ(TextOf(dlg.get(), 1025), "0");
        EXPECT_EQ(Combo(dlg.get(), 1054)->currentIndex(), -1);
        EXPECT_EQ(rig.boxes.Count(), 0u);
        EXPECT_TRUE(AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_EXIT, 1039}));
        Click(dlg.get(), IDC_EXIT);
    }
}

// A silent parallel printer keeps every query's read waiting for its whole
// bound; the dialog answers meanwhile with its buttons locked, and Escape
// ends it before the rest of the queries are sent.
TEST(UserSetupDialog, ParallelGetValueOnASilentPrinterLeavesTheDialogAnswering)
{
    UsetupRig rig(RIG_PARALLEL, MODEL_TAVRO67);
    Misbehaviour silent;
    silent.silent = true;
    rig.dbl.SetMisbehaviour(silent);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    ASSERT_TRUE(Button(dlg.get(), IDC_SELF_TEST)->isEnabled());

    std::atomic<int> answerMs{-2};
    std::thread probe([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rig.handler->Queries().size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answerMs = PostedCallDelayMs(dlg.get(), 1000);
    });
    Click(dlg.get(), IDC_GET_VALUE);
    const bool probed = WaitFor([&] { return answerMs != -2; }, 15000);
    probe.join();
    ASSERT_TRUE(probed);
    EXPECT_GE(answerMs, 0);
    EXPECT_LT(answerMs, 250);

    EXPECT_LT(rig.handler->Queries().size(), kQueryListParallelNet.size());
    // SELF TEST too: the queries hold the port.
    EXPECT_TRUE(NoneEnabled(dlg.get(), {IDC_GET_VALUE, IDC_TEST_PRINT, IDC_SET_VALUE, IDC_EXIT, IDC_DEFAULT_SETTING,
                                        IDC_SELF_TEST}));
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    const size_t sent = rig.handler->Queries().size();
    QTest::qWait(700); // a query thread still running would send another within a read's bound
    EXPECT_EQ(rig.handler->Queries().size(), sent);
    EXPECT_LT(sent, kQueryListParallelNet.size());
    EXPECT_EQ(rig.boxes.Count(), 0u);
}

// Set Value on a parallel port pauses for the printer to take the settings
// before the port is opened again; the window answers meanwhile, with the
// buttons locked and the dialog kept open until the port is back.
TEST(UserSetupDialog, ParallelSetValuePauseLeavesTheDialogAnswering)
{
    UsetupRig rig(RIG_PARALLEL, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());
    ASSERT_TRUE(Button(dlg.get(), IDC_SELF_TEST)->isEnabled());
    Type(dlg.get(), 1063, "10");

    // The pause is held until the checks below are done.
    AnswerProbe settle(dlg.get());
    ScopedDelayHook hold([&](int ms) {
        if (ms == USETUP_PARALLEL_SETTLE_MS)
            settle.Reach();
    });
    Click(dlg.get(), IDC_SET_VALUE);
    const bool reached = WaitFor([&] { return settle.Reached(); }, 10000);
    const bool locked = NoneEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_EXIT,
                                                IDC_DEFAULT_SETTING, IDC_SELF_TEST});
    dlg->reject(); // Escape waits for the port
    const bool stayed = dlg->isVisible();
    settle.Release();
    ASSERT_TRUE(reached);
    EXPECT_GE(settle.AnswerMs(), 0);
    EXPECT_LT(settle.AnswerMs(), 250);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(stayed);

    ASSERT_TRUE(WaitFor([&] { return AllEnabled(dlg.get(), {IDC_GET_VALUE, IDC_SET_VALUE, IDC_TEST_PRINT, IDC_EXIT,
                                                            IDC_DEFAULT_SETTING, IDC_SELF_TEST}); }));
    EXPECT_EQ(rig.handler->ExitCount(), 1);
    EXPECT_EQ(rig.handler->Get(0xFA), (Bytes{0x0A, 0x00}));
    EXPECT_TRUE(WaitFor([&] { return rig.handler->GsA0Count() == 2; })) << "GS a 0 after the reopen";
    EXPECT_EQ(rig.boxes.Count(), 0u);
    Click(dlg.get(), IDC_EXIT);
    EXPECT_FALSE(dlg->isVisible());
}
