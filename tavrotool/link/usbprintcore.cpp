/*
 * Builds a list of usblp interfaces from sysfs, each with its name, node path and ids, in lp
 * order. OpenUsbPrinterInterfaceCore and CountUsbPrinters walk this list and match hardware ids
 * against a prefix; ListUsbSerialPorts and FindUsbSerialPortName do the same for ttys.
 * UsbReplyUnescaper carries one flag between Feed calls, so an escape split across two reads is
 * still decoded.
 */
#include "usbprintcore.h"

#include "devroots.h"
#include "fdio.h"
#include "msglog.h"
#include "sysfsutil.h"
#include "trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// In printer replies this byte is the escape that changes the meaning of the byte after it.
constexpr BYTE ESC = 0x1B;

bool IsLpName(const std::string& n)
{
    // Accepts "lp" followed by one or more digits only: "lp0" and "lp12" pass, but "lp" and
    // "hiddev0" do not.
    if (n.size() < 3 || n.compare(0, 2, "lp") != 0)
        return false;
    for (size_t i = 2; i < n.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(n[i])))
            return false;
    return true;
}

// The node of a usbmisc entry: its DEVNAME when it names a node below the
// device root without leaving it, else usb/<name>.
std::string NodeOf(const std::string& entryDir, const std::string& name)
{
    // The default usb/<name> is kept when uevent cannot be read or has no acceptable DEVNAME.
    std::string uevent, devname = "usb/" + name;
    if (sysfs::ReadAttr(entryDir + "/uevent", &uevent)) {
        size_t pos = 0;
        while (pos < uevent.size()) {
            size_t end = uevent.find('\n', pos);
            // The last line may lack a newline; npos then takes the rest of the text.
            std::string line = uevent.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            if (line.compare(0, 8, "DEVNAME=") == 0) {
                std::string v = line.substr(8);
                // An empty or absolute DEVNAME, or one containing "..", is ignored so the node
                // stays under the device root; when several lines pass, the last one wins.
                if (!v.empty() && v[0] != '/' && v.find("..") == std::string::npos)
                    devname = v;
            }
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
    }
    return DeviceRoots::Dev() + "/" + devname;
}

void CopyPath(const std::string& path, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Keeps room for the terminator: with size 8 and a 12-character path, 7 characters and a NUL
    // are written.
    size_t n = std::min(path.size(), size - 1);
    std::memcpy(out, path.data(), n);
    out[n] = '\0';
}

} // namespace

std::string UsbHardwareId(const std::string& vendor, const std::string& product)
{
    return "USB\\VID_" + vendor + "&PID_" + product;
}

bool UsbHardwareIdMatches(const std::string& hardwareId, const char* prefix)
{
    if (!prefix)
        return false;
    // Only hardwareId is upper-cased, so lowercase ids read from sysfs can match; prefix is
    // compared as given.
    std::string up = hardwareId;
    for (char& c : up)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    size_t n = std::strlen(prefix);
    // A prefix longer than the id never matches, and an empty prefix matches every id.
    return up.size() >= n && up.compare(0, n, prefix) == 0;
}

UsbListResult ListUsbPrinterInterfaces(std::vector<UsbPrinterEntry>* out)
{
    out->clear();
    std::string classDir = DeviceRoots::Sysfs() + "/class/usbmisc";
    std::vector<std::string> names;
    switch (sysfs::ListDir(classDir, &names)) {
    case sysfs::DIR_MISSING: return USB_LIST_NO_CLASS;
    case sysfs::DIR_UNREADABLE: return USB_LIST_FAILED;
    case sysfs::DIR_OK: break;
    }
    for (const std::string& n : names) {
        if (!IsLpName(n)) // the class also holds hiddev nodes
            continue;
        std::string entry = classDir + "/" + n;
        UsbPrinterEntry e;
        e.name = n;
        e.devicePath = NodeOf(entry, n);
        std::string vid, pid;
        // detailOk is set even when the ids fail, so entries without ids are still listed, with an
        // empty hardwareId.
        e.idsOk = sysfs::FindUsbIds(entry, &vid, &pid, &e.detailOk);
        if (e.idsOk)
            e.hardwareId = UsbHardwareId(vid, pid);
        out->push_back(e);
    }
    return USB_LIST_OK;
}

int OpenUsbPrinterNode(const std::string& devicePath)
{
    // usblp allows one open at a time: this descriptor is also the one the
    // reply pump reads from.
    return ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int OpenUsbPrinterInterfaceCore(const char* prefix, char* pathOut, size_t pathSize, bool logLines)
{
    std::vector<UsbPrinterEntry> list;
    UsbListResult lr = ListUsbPrinterInterfaces(&list);
    // USB_LIST_NO_CLASS is not an error here; the empty list leads to the "no more items" line
    // below.
    if (lr == USB_LIST_FAILED) {
        if (logLines)
            g_MsgLog.Write("[Error] SetupDiGetClassDevs");
        return -1;
    }
    for (const UsbPrinterEntry& e : list) {
        // An entry with an unresolved device or unreadable ids ends the search with -1 before its
        // id is compared, so later entries are never reached.
        if (!e.detailOk) {
            if (logLines)
                g_MsgLog.Write("[Error] SetupDiGetDeviceInterfaceDetail");
            return -1;
        }
        // The path is copied before the ids check, so after that failure pathOut holds the failing
        // entry's node.
        CopyPath(e.devicePath, pathOut, pathSize);
        if (!e.idsOk) {
            if (logLines)
                g_MsgLog.Write("[Error] SetupDiGetDeviceRegistryProperty");
            return -1;
        }
        if (!UsbHardwareIdMatches(e.hardwareId, prefix))
            continue;
        int fd = OpenUsbPrinterNode(e.devicePath);
        if (fd >= 0) {
            if (logLines)
                g_MsgLog.Write("CreateFile Success [%X]", unsigned(fd));
            return fd;
        }
        if (logLines) {
            // errno is saved first because the log writes may change it.
            const int err = errno;
            g_MsgLog.Write("CreateFile Fail [%d]", err);
            g_MsgLog.WriteOpenFailure(e.devicePath, err);
        }
        return -1;
    }
    // Reached when the list is empty or no entry matched.
    if (logLines)
        g_MsgLog.Write("[Error] SetupDiEnumDeviceInterfaces(%d)\r\n", kUsbNoMoreItems);
    return -1;
}

int CountUsbPrinters(const char* prefix, bool logLines)
{
    std::vector<UsbPrinterEntry> list;
    if (ListUsbPrinterInterfaces(&list) == USB_LIST_FAILED)
        return -1;
    int count = 0;
    for (const UsbPrinterEntry& e : list) {
        if (!e.detailOk) {
            if (logLines)
                g_MsgLog.Write("[Error]SetupDiGetDeviceInterfaceDetail");
            return -1;
        }
        TAVRO_TRACE("usbprint", "Interface Name[%d] : %s", count, e.devicePath.c_str());
        if (!e.idsOk) {
            if (logLines)
                g_MsgLog.Write("[Error]SetupDiGetDeviceRegistryProperty");
            return -1;
        }
        if (!UsbHardwareIdMatches(e.hardwareId, prefix))
            continue;
        // The count rises before the open test, so the match that fails to open is counted: if lp0
        // opens and lp1 fails, the result is 2.
        ++count;
        // A write-only open only checks that the node can be opened; it is closed at once.
        int fd = ::open(e.devicePath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (logLines) {
                const int err = errno;
                g_MsgLog.Write("Create File error\r\n");
                g_MsgLog.WriteOpenFailure(e.devicePath, err);
            }
            break;
        }
        ::close(fd);
    }
    // No matches gives -1, never 0.
    if (count == 0)
        return -1;
    TAVRO_TRACE("usbprint", "FindUsbPrinter Count : %d", count);
    return count;
}

std::vector<UsbSerialEntry> ListUsbSerialPorts()
{
    std::vector<UsbSerialEntry> out;
    std::string classDir = DeviceRoots::Sysfs() + "/class/tty";
    std::vector<std::string> names;
    // Any listing failure gives an empty list.
    if (sysfs::ListDir(classDir, &names) != sysfs::DIR_OK)
        return out;
    for (const std::string& n : names) {
        std::string vid, pid;
        bool resolved = false;
        // A tty with no USB ancestor, such as a plain on-board port, makes FindUsbIds return false
        // and is skipped.
        if (sysfs::FindUsbIds(classDir + "/" + n, &vid, &pid, &resolved))
            out.push_back(UsbSerialEntry{n, UsbHardwareId(vid, pid)});
    }
    return out;
}

std::string FindUsbSerialPortName(const char* prefix)
{
    // The first match in natural name order wins.
    for (const UsbSerialEntry& e : ListUsbSerialPorts())
        if (UsbHardwareIdMatches(e.hardwareId, prefix))
            return e.name;
    return std::string();
}

size_t UsbReplyUnescaper::Feed(const BYTE* in, size_t n, BYTE* out)
{
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        BYTE b = in[i];
        if (m_bEscPending) {
            m_bEscPending = false;
            // ESC '0' becomes 00 and ESC x becomes x, so the output is never longer than the
            // input; an ESC at the end of in writes nothing until the next Feed.
            out[o++] = b == '0' ? 0x00 : b;
        } else if (b == ESC) {
            m_bEscPending = true;
        } else {
            out[o++] = b;
        }
    }
    return o;
}

int ReadUsbReplyTurn(int fd, BYTE* buf, int max, int waitMs)
{
    // A negative fd or a max of 0 or less returns -1 without reading.
    if (fd < 0 || max <= 0)
        return -1;
    int err = 0;
    return ReadFdBounded(fd, buf, size_t(max), waitMs, &err);
}
