/*
 * Builds a fake sysfs and /dev tree in a temporary folder so that device discovery can be tested,
 * and drives drop-down lists as a user would. The constructor makes the empty class folders first
 * and only then installs the folder as discovery roots through ScopedDeviceRoots, which lives as
 * long as the object. Each Add call then adds one device entry whose "device" link leads into
 * sys/devices. USB devices are numbered from m_nextUsb, so two calls on one object never share a
 * folder.
 */
#include "shellfixture.h"

#include <QApplication>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Parent folders are made first so a file can be written at any depth; the text is followed by a
// newline, so an empty text still gives a one-line file.
void WriteFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text << "\n";
}
} // namespace

MockDevices::MockDevices()
{
    fs::create_directories(fs::path(m_dir.path()) / "sys/class/tty");
    fs::create_directories(fs::path(m_dir.path()) / "sys/class/printer");
    fs::create_directories(fs::path(m_dir.path()) / "sys/class/usbmisc");
    fs::create_directories(fs::path(m_dir.path()) / "dev/usb");
    m_roots = std::make_unique<ScopedDeviceRoots>(m_dir.path() + "/sys", m_dir.path() + "/dev");
}

MockDevices::~MockDevices() = default;

std::string MockDevices::UsbDevice(const std::string& vid, const std::string& pid)
{
    // Each call takes the next number, so the first USB device is sys/devices/usb1/1-1.
    const std::string dev = "sys/devices/usb1/1-" + std::to_string(m_nextUsb++);
    WriteFile(fs::path(m_dir.path()) / dev / "idVendor", vid);
    WriteFile(fs::path(m_dir.path()) / dev / "idProduct", pid);
    // The interface folder repeats the last path part: for 1-1 it is sys/devices/usb1/1-1/1-1:1.0,
    // and this path, relative to the root, is returned.
    const std::string intf = dev + "/" + dev.substr(dev.rfind('/') + 1) + ":1.0";
    fs::create_directories(fs::path(m_dir.path()) / intf);
    return intf;
}

void MockDevices::AddSerial(const std::string& name)
{
    const fs::path dev = fs::path(m_dir.path()) / "sys/devices/platform/serial8250" / name;
    fs::create_directories(dev);
    const fs::path entry = fs::path(m_dir.path()) / "sys/class/tty" / name;
    fs::create_directories(entry);
    // The class entry's device link leads to a folder under the platform serial8250 tree, while
    // the USB ports' links lead into a USB interface folder.
    fs::create_directory_symlink(dev, entry / "device");
    WriteFile(entry / "type", "4");
}

void MockDevices::AddUsbSerial(const std::string& name, const std::string& vid, const std::string& pid)
{
    const fs::path intf = fs::path(m_dir.path()) / UsbDevice(vid, pid);
    const fs::path entry = fs::path(m_dir.path()) / "sys/class/tty" / name;
    fs::create_directories(entry);
    fs::create_directory_symlink(intf, entry / "device");
}

void MockDevices::AddUsbPrinter(const std::string& name, const std::string& vid, const std::string& pid)
{
    const fs::path intf = fs::path(m_dir.path()) / UsbDevice(vid, pid);
    const fs::path entry = fs::path(m_dir.path()) / "sys/class/usbmisc" / name;
    fs::create_directories(entry);
    fs::create_directory_symlink(intf, entry / "device");
    // The empty file under dev/usb is the node that can be opened.
    WriteFile(fs::path(m_dir.path()) / "dev/usb" / name, "");
}

void MockDevices::AddParallel(const std::string& name)
{
    fs::create_directories(fs::path(m_dir.path()) / "sys/class/printer" / name);
    WriteFile(fs::path(m_dir.path()) / "dev" / name, "");
}

void ChooseRow(QComboBox* list, int row)
{
    // setCurrentIndex signals only a change of index, so activated is emitted by hand as well;
    // handlers connected to activated run as if the user had chosen the row.
    list->setCurrentIndex(row);
    emit list->activated(row);
}

void ChooseText(QComboBox* list, const QString& text)
{
    // findText gives -1 when no row matches, and that -1 is passed on as the row unchanged.
    ChooseRow(list, list->findText(text));
}

