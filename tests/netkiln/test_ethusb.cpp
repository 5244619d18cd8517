// The USB probe and the USB read and write exchanges through the Plugrin
// library, against the printer double on a mocked device tree. Plugrin keeps
// its own device roots: it is pointed at the tree through TAVRO_SYSFS_ROOT
// and TAVRO_DEV_ROOT.
#include "ethexchange.h"
#include "ethtestframes.h"
#include "recordingsink.h"

#include "delay.h"
#include "mockdevtree.h"
#include "plugrin/plugrin.h"
#include "printerdouble.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const Bytes kEscInit = {0x1B, 0x40};
const Bytes kFwQuery = {0x1D, 0x49, 0x41};
const Bytes kNetcfgRead = {0x08, 0x04, 0x30, 0x01, 0x01};

// The printer's settings: 192.168.1.50 / 255.255.255.0 / 192.168.1.1,
// 00:1C:8A:12:00:1B (a 1B in the MAC, escaped on the wire), port 9100,
// model 0x29 with suffix "0A001".
const Bytes kSettings = {0xAA, 0xAA, 0x01, 0xC0, 0xA8, 0x01, 0x32, 0xFF, 0xFF, 0xFF, 0x00, 0xC0,
                         0xA8, 0x01, 0x01, 0x00, 0x1C, 0x8A, 0x12, 0x00, 0x1B, 0x00, 0x23, 0x8C,
                         0x29, '0',  'A',  '0',  '0',  '1',  0x00, 0x00, 0x00, 0x55, 0x55};

// One printer double on usb/lp0 of a fresh tree, with the given product id.
class EthUsbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = std::make_shared<ScriptedReplies>();
        printer.AddHandler(script);
        ASSERT_TRUE(printer.Start());
    }
    void TearDown() override
    {
        DLLfunc_USB_Close();
        printer.Stop();
    }
    void Attach(const char* pid) { tree.AddUsbPrinter("lp0", "1c8a", pid, printer.Path()); }

    MockDeviceTree tree;
    ScopedLibraryRoots roots{tree};
    PrinterDouble printer{PrinterDouble::USB_PRINTER_PTY};
    std::shared_ptr<ScriptedReplies> script;
    RecordingSink sink;
    std::vector<int> sleeps;
    ScopedDelayHook fast{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(EthUsbTest, ProbeDecidesByTheFirmwareVersion)
{
    struct Case {
        const char* what;
        Bytes reply; // to GS I 65; empty: silent
        EthProbeResult expect;
        std::vector<EthMsg> messages;
    } cases[] = {
        {"firmware 1.05", {'_', 'V', '1', '.', '0', '5', 0x00}, ETH_PROBE_USB, {}},
        {"firmware 1.02", {'_', 'V', '1', '.', '0', '2', 0x00}, ETH_PROBE_STOP, {ETH_MSG_OLD_FIRMWARE}},
        {"firmware 1.04", {'_', 'V', '1', '.', '0', '4', 0x00}, ETH_PROBE_STOP, {ETH_MSG_OLD_FIRMWARE}},
        {"firmware 1.00, reply in the escaped form", {0x1B, 'V', '1', '.', '0', '0', 0x00}, ETH_PROBE_STOP,
         {ETH_MSG_OLD_FIRMWARE}},
        {"no version in the reply", {'_', 'V', '1', '0', '5', 'X', 0x00}, ETH_PROBE_STOP, {ETH_MSG_SYSTEM_ERROR}},
        {"silent printer", {}, ETH_PROBE_STOP, {ETH_MSG_SYSTEM_ERROR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MockDeviceTree tree;
        ScopedLibraryRoots roots(tree);
        PrinterDouble dbl(PrinterDouble::USB_PRINTER_PTY);
        auto replies = std::make_shared<ScriptedReplies>();
        if (!c.reply.empty())
            replies->Add(kFwQuery, c.reply);
        dbl.AddHandler(replies);
        ASSERT_TRUE(dbl.Start());
        tree.AddUsbPrinter("lp0", "1c8a", "3a06", dbl.Path()); // TAVRO65
        RecordingSink s;

        EXPECT_EQ(EthProbeUsbPrinter(s, nullptr), c.expect);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(dbl.Recorder().Received(), Concat({kEscInit, kFwQuery}));
        EXPECT_TRUE(s.rows.empty());
        unsigned char b[4];
        EXPECT_EQ(DLLfunc_USB_ReadData(b, 4), -1) << "the connection is closed";
        dbl.Stop();
    }
}

TEST_F(EthUsbTest, ProbeWithoutUsbPrinterChoosesTheNetworkSilently)
{
    Attach("3a04"); // TAVRO63I: not in the model list
    EXPECT_EQ(EthProbeUsbPrinter(sink, nullptr), ETH_PROBE_NETWORK);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(printer.Recorder().Received().empty());
}

TEST_F(EthUsbTest, ProbeWhoseFirstWriteFailsIsASystemError)
{
    tree.AddUsbPrinter("lp0", "1c8a", "3a06", "/dev/full"); // every write fails
    EXPECT_EQ(EthProbeUsbPrinter(sink, nullptr), ETH_PROBE_STOP);
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_SYSTEM_ERROR});
}

TEST_F(EthUsbTest, ModelListIsTriedInOrder)
{
    struct Case {
        const char* what;
        std::vector<const char*> pids; // on lp0, lp1, ...
        int opened;                    // index of the node that takes the bytes
    } cases[] = {
        {"MOLTA-710 before TAVRO65", {"3a06", "3a0e"}, 1},
        {"TAVRO63V before TAVRO69", {"3512", "3a18"}, 1},
        {"K58, the last of the list", {"3a04", "3102"}, 1},
        {"TAVRO65_OEM2 by its second id", {"3a0a"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MockDeviceTree tree;
        ScopedLibraryRoots roots(tree);
        for (size_t i = 0; i < c.pids.size(); ++i)
            tree.AddUsbPrinter("lp" + std::to_string(i), "1c8a", c.pids[i]);
        RecordingSink s;
        EthProbeUsbPrinter(s, nullptr);
        for (size_t i = 0; i < c.pids.size(); ++i) {
            const std::string got = ReadWholeFile(tree.Dev() + "/usb/lp" + std::to_string(i));
            EXPECT_EQ(got, int(i) == c.opened ? "\x1B@\x1DIA" : "") << "lp" << i;
        }
    }
}

TEST_F(EthUsbTest, ReadListsTheReplyJoinedFromPieces)
{
    Attach("3a0e");
    script->Add(kNetcfgRead, kSettings);
    Misbehaviour m;
    m.splitChunk = 25; // the escaped reply comes in pieces, the later ones
    m.splitGapMs = 150; // only with the pump of the next write
    printer.SetMisbehaviour(m);
    sink.rows.push_back(Bytes(35, 0xEE));

    EthUsbRead(sink, nullptr);

    EXPECT_EQ(sink.log, (std::vector<std::string>{"clear", "row"}));
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0], kSettings);
    EXPECT_EQ(printer.Recorder().Received(), Concat({kEscInit, kNetcfgRead, kEscInit}));
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps[0], 300);
}

TEST_F(EthUsbTest, ReadOfAPrinterWithoutEthernetListsNothing)
{
    Attach("3502");
    Bytes reply = kSettings;
    reply[4] = reply[5] = reply[6] = reply[7] = 0xFF;
    script->Add(kNetcfgRead, reply);
    EthUsbRead(sink, nullptr);
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_NO_ETHERNET});
}

TEST_F(EthUsbTest, ReadOfAShortOrMissingReplyStopsWithoutMessage)
{
    Attach("3502");
    script->Add(kNetcfgRead, Bytes(kSettings.begin(), kSettings.begin() + 34));
    EthUsbRead(sink, nullptr);
    EXPECT_EQ(sink.log, std::vector<std::string>{"clear"});
    // The read of the 34 bytes, then 21 reads without a byte, with a pause
    // after each read but the last.
    int pauses = 0;
    for (int ms : sleeps)
        pauses += ms == 100;
    EXPECT_EQ(pauses, 21);
    unsigned char b[4];
    EXPECT_EQ(DLLfunc_USB_ReadData(b, 4), -1) << "the connection is closed";
}

TEST_F(EthUsbTest, WriteSendsTheHeaderAndTheFrame)
{
    Attach("3512"); // TAVRO69
    const BYTE ip[4] = {192, 168, 1, 60}, mask[4] = {255, 255, 0, 0}, gw[4] = {192, 168, 1, 1};
    const BYTE mac[6] = {0x00, 0x1C, 0x8A, 0x12, 0x00, 0x1B};
    EthUsbWrite(sink, nullptr, EthSetupFrame::Request(ETH_CMD_USB_SET, ip, mask, gw, mac, true, 515));

    const Bytes expect = {0x08, 0x04, 0x32, 0x23, 0xAA, 0xAA, 0x32, 0xC0, 0xA8, 0x01, 0x3C, 0xFF, 0xFF, 0x00,
                          0x00, 0xC0, 0xA8, 0x01, 0x01, 0x00, 0x1C, 0x8A, 0x12, 0x00, 0x1B, 0x01, 0x02, 0x03,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};
    ASSERT_TRUE(printer.Recorder().WaitReceived(expect.size(), 2000));
    EXPECT_EQ(printer.Recorder().Received(), expect);
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_UPDATE_COMPLETE});
}

TEST_F(EthUsbTest, WriteWithoutPrinterOrWithAFailingWriteShowsNothing)
{
    const BYTE zero[6] = {0};
    const EthSetupFrame f = EthSetupFrame::Request(ETH_CMD_USB_SET, zero, zero, zero, zero, false, 6001);
    EthUsbWrite(sink, nullptr, f);
    EXPECT_TRUE(sink.messages.empty());

    tree.AddUsbPrinter("lp1", "1c8a", "3a0e", "/dev/full");
    EthUsbWrite(sink, nullptr, f);
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
