/*
 * Builds a fake sysfs tree and device folder inside a TempDir and, through ScopedDeviceRoots,
 * points the discovery code at them while the object lives. Each Add method creates a device
 * folder under sys/devices and links it from sys/class/<class>/<name> with ClassLink. Those that
 * take a node then set it under dev with SetNode. USB devices get numbered folders from
 * NewUsbDevice. ScopedLibraryRoots redirects the shared libraries through environment variables.
 */
#include "mockdevtree.h"

#include "tempdir.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

const char* const MockDeviceTree::NODE_NONE = "";
const char* const MockDeviceTree::NODE_FILE = "<file>";

MockDeviceTree::MockDeviceTree() : m_dir(new TempDir())
{
    m_sys = m_dir->file("sys");
    m_dev = m_dir->file("dev");
    fs::create_directories(m_sys + "/class");
    fs::create_directories(m_sys + "/devices/platform");
    fs::create_directories(m_dev + "/usb");
    m_roots.reset(new ScopedDeviceRoots(m_sys, m_dev));
}

MockDeviceTree::~MockDeviceTree()
{
    // The redirection ends before the temporary tree is deleted; the member order would also
    // destroy m_roots before m_dir.
    m_roots.reset();
}

void MockDeviceTree::SetNode(const std::string& rel, const std::string& node)
{
    std::string path = m_dev + "/" + rel;
    std::error_code ec;
    // The old node is removed first because create_symlink fails on an existing path; with
    // NODE_NONE the removal is all that happens.
    fs::remove(path, ec);
    if (node.empty())
        return;
    fs::create_directories(fs::path(path).parent_path());
    if (node == NODE_FILE)
        WriteWholeFile(path, "");
    else
        fs::create_symlink(node, path);
}

std::string MockDeviceTree::NewUsbDevice(const std::string& vid, const std::string& pid)
{
    // A counter numbers the devices 1-1, 1-2 and so on, so repeated vendor and product ids still
    // get separate folders.
    std::string dir = m_sys + "/devices/pci0000:00/usb1/1-" + std::to_string(m_nextUsb++);
    fs::create_directories(dir);
    WriteWholeFile(dir + "/idVendor", vid + "\n");
    WriteWholeFile(dir + "/idProduct", pid + "\n");
    return dir;
}

void MockDeviceTree::ClassLink(const std::string& cls, const std::string& name, const std::string& target)
{
    fs::create_directories(m_sys + "/class/" + cls);
    // create_symlink throws if the name already exists, so each name can be added once per class.
    fs::create_symlink(target, m_sys + "/class/" + cls + "/" + name);
}

void MockDeviceTree::AddUsbPrinter(const std::string& lpName, const std::string& vid, const std::string& pid,
                                   const std::string& node)
{
    std::string dev = NewUsbDevice(vid, pid);
    // The interface folder is the device folder's name plus :1.0, for example 1-1:1.0.
    std::string intf = dev + "/" + fs::path(dev).filename().string() + ":1.0";
    std::string entry = intf + "/usbmisc/" + lpName;
    fs::create_directories(entry);
    WriteWholeFile(intf + "/bInterfaceClass", "07\n");
    WriteWholeFile(entry + "/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/" + lpName + "\n");
    // The device link climbs from usbmisc/lpN to the interface folder.
    fs::create_symlink("../..", entry + "/device");
    ClassLink("usbmisc", lpName, entry);
    SetNode("usb/" + lpName, node);
}

void MockDeviceTree::AddUsbSerial(const std::string& ttyName, const std::string& vid, const std::string& pid,
                                  const std::string& node)
{
    std::string dev = NewUsbDevice(vid, pid);
    std::string intf = dev + "/" + fs::path(dev).filename().string() + ":1.0";
    std::string devOfTty = intf;
    // Only ttyACM names sit directly below the interface; any other name gets a port folder in
    // between.
    if (ttyName.compare(0, 6, "ttyACM") != 0) {
        devOfTty = intf + "/" + ttyName; // the converter's port device
        fs::create_directories(devOfTty);
    }
    std::string entry = devOfTty + "/tty/" + ttyName;
    fs::create_directories(entry);
    // A relative link keeps the tree valid wherever the temporary folder lies; in both shapes it
    // comes out as ../.. .
    fs::create_symlink(fs::relative(devOfTty, entry), entry + "/device");
    ClassLink("tty", ttyName, entry);
    SetNode(ttyName, node);
}

void MockDeviceTree::AddUart(const std::string& ttyName, int uartType, const std::string& node)
{
    // All UARTs share the one platform port folder; the type file holds the given number.
    std::string port = m_sys + "/devices/platform/serial8250";
    std::string entry = port + "/tty/" + ttyName;
    fs::create_directories(entry);
    fs::create_symlink("../..", entry + "/device");
    WriteWholeFile(entry + "/type", std::to_string(uartType) + "\n");
    ClassLink("tty", ttyName, entry);
    SetNode(ttyName, node);
}

void MockDeviceTree::AddConsole(const std::string& ttyName)
{
    // A virtual tty with no device link and no node.
    std::string entry = m_sys + "/devices/virtual/tty/" + ttyName;
    fs::create_directories(entry);
    ClassLink("tty", ttyName, entry);
}

void MockDeviceTree::AddParallel(const std::string& lpName, const std::string& node)
{
    std::string entry = m_sys + "/devices/platform/parport_pc.956/parport0/printer/" + lpName;
    fs::create_directories(entry);
    ClassLink("printer", lpName, entry);
    SetNode(lpName, node);
}

void MockDeviceTree::AddHiddev(const std::string& name)
{
    // Fixed ids, no interface class file and no node.
    std::string dev = NewUsbDevice("046d", "c077");
    std::string entry = dev + "/" + fs::path(dev).filename().string() + ":1.0/usbmisc/" + name;
    fs::create_directories(entry);
    fs::create_symlink("../..", entry + "/device");
    ClassLink("usbmisc", name, entry);
}

void MockDeviceTree::BreakClass(const std::string& cls)
{
    std::string path = m_sys + "/class/" + cls;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_symlink(cls, path); // a link to itself: opening it fails (ELOOP)
}

ScopedLibraryRoots::ScopedLibraryRoots(const MockDeviceTree& tree)
{
    ::setenv("TAVRO_SYSFS_ROOT", tree.Sysfs().c_str(), 1);
    ::setenv("TAVRO_DEV_ROOT", tree.Dev().c_str(), 1);
}

ScopedLibraryRoots::~ScopedLibraryRoots()
{
    ::unsetenv("TAVRO_SYSFS_ROOT");
    ::unsetenv("TAVRO_DEV_ROOT");
}
