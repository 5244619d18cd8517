// MockDeviceTree: a temporary sysfs tree and device folder that the link's
// discovery code reads instead of /sys and /dev while the object lives
// (through ScopedDeviceRoots). It builds the shapes the kernel builds:
//
//   USB printer-class:  <sys>/class/usbmisc/lpN -> devices/.../1-K:1.0/usbmisc/lpN
//                       whose "device" is the interface 1-K:1.0; the USB
//                       device 1-K above it holds idVendor and idProduct;
//                       node <dev>/usb/lpN
//   USB serial:         <sys>/class/tty/ttyACMn (device = interface) or
//                       ttyUSBn (device = the converter port below the
//                       interface); node <dev>/ttyACMn
//   UART:               <sys>/class/tty/ttySn with "type" (0: no UART)
//   console:            <sys>/class/tty/ttyN without a device
//   parallel:           <sys>/class/printer/lpN, node <dev>/lpN
//
// A node argument says what the device node is: NODE_NONE (no node: a
// dangling entry), NODE_FILE (an empty regular file), or a path that the
// node links to (for example a PrinterDouble's pty).
#pragma once

#include "devroots.h"

#include <memory>
#include <string>

class TempDir;

class MockDeviceTree {
public:
    static const char* const NODE_NONE;
    static const char* const NODE_FILE;

    MockDeviceTree();
    ~MockDeviceTree();
    MockDeviceTree(const MockDeviceTree&) = delete;
    MockDeviceTree& operator=(const MockDeviceTree&) = delete;

    std::string Sysfs() const { return m_sys; }
    std::string Dev() const { return m_dev; }

    void AddUsbPrinter(const std::string& lpName, const std::string& vid, const std::string& pid,
                       const std::string& node = NODE_FILE);
    // ttyACM* become CDC ACM ports, any other name a USB serial converter.
    void AddUsbSerial(const std::string& ttyName, const std::string& vid, const std::string& pid,
                      const std::string& node = NODE_FILE);
    void AddUart(const std::string& ttyName, int uartType, const std::string& node = NODE_FILE);
    void AddConsole(const std::string& ttyName);
    void AddParallel(const std::string& lpName, const std::string& node = NODE_FILE);
    // A usbmisc entry that is not a printer (hiddevN).
    void AddHiddev(const std::string& name);
    // Creates, replaces or removes (NODE_NONE) the node <dev>/<rel>.
    void SetNode(const std::string& rel, const std::string& node);
    // Makes a class folder ("tty", "usbmisc", "printer") impossible to open
    // (it becomes a link to itself).
    void BreakClass(const std::string& cls);

private:
    std::string NewUsbDevice(const std::string& vid, const std::string& pid);
    void ClassLink(const std::string& cls, const std::string& name, const std::string& target);

    std::unique_ptr<TempDir> m_dir;
    std::string m_sys;
    std::string m_dev;
    int m_nextUsb = 1;
    std::unique_ptr<ScopedDeviceRoots> m_roots;
};

// The shared libraries (Plugrin, Netkiln, Airvane) keep their own copy of the
// device roots, which they take from TAVRO_SYSFS_ROOT and TAVRO_DEV_ROOT:
// this points those variables at a mocked tree while the object lives.
class ScopedLibraryRoots {
public:
    explicit ScopedLibraryRoots(const MockDeviceTree& tree);
    ~ScopedLibraryRoots();
    ScopedLibraryRoots(const ScopedLibraryRoots&) = delete;
    ScopedLibraryRoots& operator=(const ScopedLibraryRoots&) = delete;
};
