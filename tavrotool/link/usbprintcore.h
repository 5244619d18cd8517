// USB printer-class link without Qt, shared by TavroTool and Plugrin:
// discovery of usblp devices and USB virtual COM ports by hardware id, the
// bounded reply read, and the un-escaping of printer replies.
//
// Hardware id: "USB\VID_xxxx&PID_xxxx", built from the idVendor and
// idProduct of the USB device that carries the interface. A prefix matches
// when the upper-cased hardware id begins with it.
//
// Discovery reads DeviceRoots::Sysfs() and opens nodes under
// DeviceRoots::Dev() (see devroots.h):
//   printers:  <sysfs>/class/usbmisc/lpN  (its "device" is the USB interface,
//              an ancestor holds idVendor/idProduct), node <dev>/usb/lpN
//              (or the DEVNAME of the entry's uevent)
//   serial:    <sysfs>/class/tty/<name>  whose device has a USB ancestor
#pragma once

#include "wintypes.h"

#include <cstddef>
#include <string>
#include <vector>

// "USB\VID_" + vendor + "&PID_" + product, as given (no case change).
std::string UsbHardwareId(const std::string& vendor, const std::string& product);

// The upper-casing compare: ASCII a-z of hardwareId turned into A-Z, then its
// first strlen(prefix) characters compared with prefix.
bool UsbHardwareIdMatches(const std::string& hardwareId, const char* prefix);

// One USB printer-class interface found in sysfs.
struct UsbPrinterEntry {
    std::string name;        // "lp0"
    std::string devicePath;  // node to open, "<dev>/usb/lp0"
    std::string hardwareId;  // "" when the ids could not be read
    bool detailOk = false;   // the entry's device could be resolved
    bool idsOk = false;      // idVendor and idProduct were read
};

enum UsbListResult {
    USB_LIST_OK = 0,        // list read (it may be empty)
    USB_LIST_NO_CLASS = 1,  // the class directory is missing: no usblp device
    USB_LIST_FAILED = 2,    // the class directory cannot be read
};

// Present printer-class interfaces in node order (lp0, lp1, lp2, ... lp10).
UsbListResult ListUsbPrinterInterfaces(std::vector<UsbPrinterEntry>* out);

// Error code reported when the list runs out (the value the log has always
// shown for "no more items").
constexpr int kUsbNoMoreItems = 259;

// Opens the node of a printer-class device for plain read/write
// (O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC; never creates a node).
// Returns the descriptor or -1 with errno set.
int OpenUsbPrinterNode(const std::string& devicePath);

// The device search: the first present interface whose hardware id begins
// with prefix is opened and its node path copied to pathOut (pathSize bytes,
// cut and zero-terminated). A second matching interface is never tried.
// Returns the descriptor, or -1. With logLines, every failure and the open
// write one line to g_MsgLog ("[Error] SetupDiGetClassDevs",
// "[Error] SetupDiEnumDeviceInterfaces(%d)\r\n",
// "[Error] SetupDiGetDeviceInterfaceDetail",
// "[Error] SetupDiGetDeviceRegistryProperty", "CreateFile Success [%X]",
// "CreateFile Fail [%d]"); Plugrin passes false.
int OpenUsbPrinterInterfaceCore(const char* prefix, char* pathOut, size_t pathSize, bool logLines);

// Count of matching interfaces; each match is opened for writing and closed
// again, and counting stops at the first one that cannot be opened (counted).
// -1 when none or when the search fails. With logLines, failures go to
// g_MsgLog ("[Error]SetupDiGetDeviceInterfaceDetail",
// "[Error]SetupDiGetDeviceRegistryProperty", "Create File error\r\n").
int CountUsbPrinters(const char* prefix, bool logLines);

// A tty whose own USB device was found.
struct UsbSerialEntry {
    std::string name;        // "ttyACM0"
    std::string hardwareId;  // "USB\VID_1c8a&PID_3a05" as read
};

// Every tty with a USB device behind it, in natural name order.
std::vector<UsbSerialEntry> ListUsbSerialPorts();

// Name of the first tty whose own USB device's hardware id begins with
// prefix; "" when none.
std::string FindUsbSerialPortName(const char* prefix);

// Un-escaping of the printer's replies on the printer-class link:
// ESC '0' -> 00, ESC x -> x (ESC ESC -> ESC), other bytes unchanged.
// An ESC that ends one read is kept and applied to the first byte of the
// next read; nothing is read past the given bytes.
class UsbReplyUnescaper {
public:
    // Un-escapes n bytes of in into out (room for n bytes) and returns the
    // count written to out.
    size_t Feed(const BYTE* in, size_t n, BYTE* out);
    // Forgets a carried ESC.
    void Reset() { m_bEscPending = false; }
    bool EscPending() const { return m_bEscPending; }

private:
    bool m_bEscPending = false;
};

// One turn of the reply pump: waits up to waitMs for bytes on fd and reads
// at most max of them. Returns the count, 0 when none came (or on EAGAIN),
// -1 on a read error.
int ReadUsbReplyTurn(int fd, BYTE* buf, int max, int waitMs);
