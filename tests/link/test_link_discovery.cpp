// Port names, port enumeration, USB printer-class and USB serial discovery
// against mocked device trees, and the un-escaping of USB replies.
#include "linktest.h"
#include "mockdevtree.h"
#include "printerdouble.h"
#include "ports.h"
#include "usbprint.h"

#include <QComboBox>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Feed turns ESC '0' (1B 30) into 00, and ESC followed by any other byte into that byte alone. An
// ESC that ends one Feed is held, EscPending reports it, and it applies to the first byte of the
// next Feed.
TEST(UsbReplyUnescaper, ReadsInOrder)
{
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        Bytes expected;
        bool pendingAfter;
    };
    // The first case traced: 1B 30 gives 00, 41 passes, 1B 1B gives 1B and 42 passes, so six bytes
    // in give four out. An empty read leaves a held ESC pending.
    const Case cases[] = {
        {"escaped zero and escape", {{0x1B, 0x30, 0x41, 0x1B, 0x1B, 0x42}}, {0x00, 0x41, 0x1B, 0x42}, false},
        {"plain zero character", {{0x30, 0x41}}, {0x30, 0x41}, false},
        {"escaped letter", {{0x1B, 0x41}}, {0x41}, false},
        {"ESC ends a read", {{0x41, 0x1B}, {0x30, 0x42}}, {0x41, 0x00, 0x42}, false},
        {"ESC ESC over two reads", {{0x1B}, {0x1B, 0x43}}, {0x1B, 0x43}, false},
        {"ESC alone, then nothing", {{0x1B}, {}}, {}, true},
        {"ESC ends the last read", {{0x44, 0x45, 0x1B}}, {0x44, 0x45}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh unescaper for each case, so no held ESC carries into the next one.
        UsbReplyUnescaper u;
        Bytes got;
        for (const Bytes& r : c.reads) {
            // Exactly sized buffers: ASan catches a read past the bytes given.
            std::vector<BYTE> in(r.begin(), r.end()), out(r.size());
            size_t n = u.Feed(in.data(), in.size(), out.data());
            // Output is never longer than input, which is why out can be sized to the read.
            ASSERT_LE(n, r.size());
            // Only the first n bytes of out were written; the rest stays zero.
            got.insert(got.end(), out.begin(), out.begin() + long(n));
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(u.EscPending(), c.pendingAfter);
    }
}

// UsbHardwareIdMatches upper-cases the id, not the prefix, then tests whether the id starts with
// the prefix. An id shorter than the prefix never matches.
TEST(UsbHardwareId, UpperCasedPrefixCompare)
{
    struct Case {
        std::string id;
        const char* prefix;
        bool match;
    };
    const Case cases[] = {
        {"usb\\vid_1c8a&pid_3a06", "USB\\VID_1C8A&PID_3A06", true},
        {"USB\\VID_1C8A&PID_3A06", "USB\\VID_1C8A&PID_3A06", true},
        {"USB\\VID_1C8A&PID_3A06", "USB\\VID_1C8A&PID_3A0", true},
        {"USB\\VID_1C8A&PID_3A07", "USB\\VID_1C8A&PID_3A06", false},
        {"USB\\VID_1C8A&PID_3A0", "USB\\VID_1C8A&PID_3A06", false},
        {"USB\\VID_1C8A&PID_3A06", "usb\\vid_1c8a&pid_3a06", false}, // the prefix is not upper-cased
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbHardwareIdMatches(c.id, c.prefix), c.match) << c.id << " / " << c.prefix;
    // UsbHardwareId keeps the case of the ids it is given.
    EXPECT_EQ(UsbHardwareId("1c8a", "3a06"), "USB\\VID_1c8a&PID_3a06");
}

// Port names match without regard to case and only in whole forms. USB2 and a bare tty are other
// names, and a name containing .. is neither serial nor parallel.
TEST(PortKind, Names)
{
    struct Case {
        const char* name;
        PortKind kind;
    };
    const Case cases[] = {
        {"", PORT_NONE},
        {"usb", PORT_USB},
        {"USB", PORT_USB},
        {"file", PORT_FILE},
        {"ETHERNET_II", PORT_NETWORK},
        {"wifi", PORT_NETWORK},
        {"ttyS0", PORT_SERIAL},
        {"ttyUSB1", PORT_SERIAL},
        {"ttyACM0", PORT_SERIAL},
        {"/dev/ttyUSB0", PORT_SERIAL},
        {"/dev/serial/by-id/usb-Tavro_Printer-if00", PORT_SERIAL},
        {"com3", PORT_SERIAL},
        {"lp0", PORT_PARALLEL},
        {"/dev/lp1", PORT_PARALLEL},
        {"LPT1", PORT_PARALLEL},
        {"lpx", PORT_OTHER},
        {"USB2", PORT_OTHER},
        {"out.prn", PORT_OTHER},
        {"tty", PORT_OTHER},
        {"ttyS0/../../etc/passwd", PORT_OTHER},
        {"/dev/../etc/ttyS0", PORT_OTHER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortKindOf(std::string(c.name)), c.kind) << c.name;
    // The QString overload classifies the same way.
    EXPECT_EQ(PortKindOf(QString("ttyUSB0")), PORT_SERIAL);
}

TEST(PortKind, DevicePathUnderDeviceRoot)
{
    // With the device root at /x/dev, a bare node name is joined onto it while an absolute path
    // stays as given.
    ScopedDeviceRoots roots("/x/sys", "/x/dev");
    EXPECT_EQ(PortDevicePath("ttyS0"), "/x/dev/ttyS0");
    EXPECT_EQ(PortDevicePath("/dev/ttyS0"), "/dev/ttyS0");
}

TEST(EnumPorts, SerialAndParallelInNaturalOrder)
{
    LogCapture log;
    MockDeviceTree tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUart("ttyS1", 0); // a slot without a UART
    tree.AddUart("ttyS10", 4);
    tree.AddUart("ttyS2", 4);
    tree.AddUsbSerial("ttyUSB0", "0403", "6001");
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a05");
    tree.AddConsole("tty1");
    tree.AddParallel("lp1");
    tree.AddParallel("lp0");

    CPorts ports;
    QComboBox serial, parallel;
    // FALSE lists serial ports: ttyS1 and the console tty1 are left out, which leaves five.
    EXPECT_EQ(ports.EnumPorts(FALSE, &serial), 5);
    QStringList names;
    for (int i = 0; i < serial.count(); ++i)
        names << serial.itemText(i);
    // Natural order compares the numeric tails as numbers, so ttyS2 comes before ttyS10.
    EXPECT_EQ(names, QStringList({"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));
    // TRUE lists parallel ports, sorted even though lp1 was added first.
    EXPECT_EQ(ports.EnumPorts(TRUE, &parallel), 2);
    EXPECT_EQ(parallel.itemText(0), "lp0");
    EXPECT_EQ(parallel.itemText(1), "lp1");
    // Successful enumeration logs nothing.
    EXPECT_TRUE(log.Entries().empty());
}

TEST(EnumPorts, NoPortsAndUnreadableClass)
{
    LogCapture log;
    MockDeviceTree tree;
    tree.AddConsole("tty0");
    CPorts ports;
    QComboBox list;
    EXPECT_EQ(ports.EnumPorts(FALSE, &list), 0);
    EXPECT_EQ(ports.EnumPorts(TRUE, &list), 0); // no printer class at all
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(log.Entries().empty());

    // Once the tty class can no longer be read, the count is 0 and exactly one entry is logged.
    tree.BreakClass("tty");
    EXPECT_EQ(ports.EnumPorts(FALSE, &list), 0);
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"Registry open fail"}));
}

// Shared tree and log for the USB printer-class searches. Open clears path first, so a failed open
// that writes no path leaves it empty.
class UsbDiscovery : public ::testing::Test {
protected:
    LogCapture log;
    MockDeviceTree tree;
    char path[1024] = {};

    int Open(const char* prefix)
    {
        std::memset(path, 0, sizeof path);
        return OpenUsbPrinterInterface(prefix, path);
    }
};

TEST_F(UsbDiscovery, CountsZeroOneTwoAndOpensTheFirstListed)
{
    const char* prefix = "USB\\VID_1C8A&PID_3A06";
    tree.AddHiddev("hiddev0");
    tree.AddUsbPrinter("lp0", "1c8a", "3002"); // another model
    // No matching entry gives -1, not 0; the hid device and the printer of another product are
    // ignored.
    EXPECT_EQ(FindUsbPrinter(prefix), -1);
    EXPECT_EQ(Open(prefix), -1);

    tree.AddUsbPrinter("lp10", "1c8a", "3a06"); // lower-case ids, as the kernel gives them
    EXPECT_EQ(FindUsbPrinter(prefix), 1);

    // Upper-case ids in sysfs match too, so the count rises to two.
    tree.AddUsbPrinter("lp2", "1C8A", "3A06");
    EXPECT_EQ(FindUsbPrinter(prefix), 2);
    int fd = Open(prefix);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::string(path), tree.Dev() + "/usb/lp2"); // lp2 is listed before lp10
    ::close(fd);

    // The success entry gives the descriptor in upper-case hex, for example fd 10 as A.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", unsigned(fd));
    // The FindUsbPrinter calls log nothing here. The two entries come from the failed and the
    // successful Open.
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"[Error] SetupDiEnumDeviceInterfaces(259)\r\n",
                                                      std::string("CreateFile Success [") + hex + "]"}));
}

TEST_F(UsbDiscovery, DanglingNodeFailsWithItsLogLine)
{
    const char* prefix = "USB\\VID_1C8A&PID_3004";
    // NODE_NONE keeps the sysfs entry but leaves no node under dev.
    tree.AddUsbPrinter("lp0", "1c8a", "3004", MockDeviceTree::NODE_NONE);
    tree.AddUsbPrinter("lp1", "1c8a", "3004");
    EXPECT_EQ(Open(prefix), -1); // the second printer is never tried
    EXPECT_EQ(FindUsbPrinter(prefix), 1); // counting stops at the node that fails, which counts
    const std::string why = "Cannot open " + tree.Dev() + "/usb/lp0: No such file or directory";
    // Open logs CreateFile Fail with errno 2 and the reason. FindUsbPrinter then logs its own line
    // and the same reason.
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"CreateFile Fail [2]", why, "Create File error\r\n", why}));
}

TEST_F(UsbDiscovery, MissingAndUnreadableClass)
{
    const char* prefix = "USB\\VID_1C8A&PID_3004";
    EXPECT_EQ(Open(prefix), -1); // no usblp device has ever been there
    EXPECT_EQ(FindUsbPrinter(prefix), -1);
    tree.BreakClass("usbmisc");
    EXPECT_EQ(Open(prefix), -1);
    EXPECT_EQ(FindUsbPrinter(prefix), -1);
    // Two entries for four calls: the 259 line from the Open that found no entry, then
    // SetupDiGetClassDevs once the class is broken.
    EXPECT_EQ(log.Entries(),
              std::vector<std::string>({"[Error] SetupDiEnumDeviceInterfaces(259)\r\n", "[Error] SetupDiGetClassDevs"}));
}

TEST_F(UsbDiscovery, EntryWithoutIdsStopsTheSearch)
{
    tree.AddUsbPrinter("lp0", "1c8a", "3004");
    // The USB device above the interface loses its ids.
    std::string dev = tree.Sysfs() + "/devices/pci0000:00/usb1/1-1";
    // ASSERT, so that a change in the tree's layout fails here rather than letting the later
    // checks run against an entry that still has its ids.
    ASSERT_EQ(::unlink((dev + "/idProduct").c_str()), 0);
    EXPECT_EQ(Open("USB\\VID_1C8A&PID_3004"), -1);
    EXPECT_EQ(FindUsbPrinter("USB\\VID_1C8A&PID_3004"), -1);
    // Each search logs its own spelling of the same failure, one with a space after [Error] and
    // one without.
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"[Error] SetupDiGetDeviceRegistryProperty",
                                                      "[Error]SetupDiGetDeviceRegistryProperty"}));
}

// FindUsbSerialPort both returns the tty name and writes it through out; when nothing matches,
// both are empty. The plain UART ttyS0 never matches a USB prefix.
TEST(UsbSerialPort, EachTtyByItsOwnDevice)
{
    MockDeviceTree tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a05");
    tree.AddUsbSerial("ttyACM1", "1c8a", "3a0b");
    tree.AddUsbSerial("ttyUSB0", "1C8A", "3B00"); // converter: the tty sits deeper
    struct Case {
        const char* prefix;
        const char* name;
    };
    const Case cases[] = {
        {"USB\\VID_1C8A&PID_3A05", "ttyACM0"},
        {"USB\\VID_1C8A&PID_3A0B", "ttyACM1"}, // not only the first USB serial device
        {"USB\\VID_1C8A&PID_3B00", "ttyUSB0"},
        {"USB\\VID_1C8A&PID_3A99", ""},
    };
    for (const Case& c : cases) {
        // Seeded so that out is shown to be overwritten even when nothing matches.
        QString out = "stale";
        EXPECT_EQ(FindUsbSerialPort(&out, c.prefix), QString(c.name)) << c.prefix;
        EXPECT_EQ(out, QString(c.name));
        // IsUsbSerDevice is TRUE exactly when a port name was found.
        EXPECT_EQ(IsUsbSerDevice(c.prefix), *c.name ? TRUE : FALSE);
    }
}

// TAVRO62 has one id and TAVRO63 has nine, with 3A06 third; 3004 appears for both TAVRO67I and
// TAVRO67.
TEST(UsbProductIds, ByModel)
{
    ASSERT_EQ(UsbProductIdsForModel(MODEL_TAVRO62).size(), 1u);
    EXPECT_STREQ(UsbProductIdsForModel(MODEL_TAVRO62)[0], "0101");
    EXPECT_STREQ(UsbProductIdsForModel(MODEL_TAVRO67I)[0], "3004");
    EXPECT_STREQ(UsbProductIdsForModel(MODEL_TAVRO63)[2], "3A06");
    EXPECT_EQ(UsbProductIdsForModel(MODEL_TAVRO63).size(), 9u);
    EXPECT_STREQ(UsbProductIdsForModel(MODEL_TAVRO67)[1], "3004");
    // TavroUsbPrefix puts the vendor 1C8A, in upper case, before the product id.
    EXPECT_EQ(TavroUsbPrefix("3A06"), "USB\\VID_1C8A&PID_3A06");
}

} // namespace
