// Helpers of the shell tests: a mocked device tree for the discovery code,
// driving controls by id as a user would, and answering nested modal
// dialogs.
#pragma once

#include "devroots.h"
#include "guitest.h"
#include "tempdir.h"

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

// A sysfs and /dev tree in a temporary folder, made the discovery roots for
// the lifetime of the object.
class MockDevices {
public:
    MockDevices();
    ~MockDevices();

    // A serial port with a UART behind it ("ttyS0").
    void AddSerial(const std::string& name);
    // A USB virtual COM port of the USB device vid:pid ("ttyACM0").
    void AddUsbSerial(const std::string& name, const std::string& vid, const std::string& pid);
    // A USB printer-class node of the USB device vid:pid ("lp0"), with an
    // openable node under dev/usb.
    void AddUsbPrinter(const std::string& name, const std::string& vid, const std::string& pid);
    // A parallel port ("lp0") with an openable node.
    void AddParallel(const std::string& name);

    const std::string& root() const { return m_dir.path(); }

private:
    std::string UsbDevice(const std::string& vid, const std::string& pid);
    TempDir m_dir;
    std::unique_ptr<ScopedDeviceRoots> m_roots;
    int m_nextUsb = 1;
};

// Chooses a row of a drop-down list as the user does (the selection-change
// handler runs).
void ChooseRow(QComboBox* list, int row);
void ChooseText(QComboBox* list, const QString& text);

