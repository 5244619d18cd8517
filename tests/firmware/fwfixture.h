// Shared set-up of the firmware dialog tests: a temporary working folder
// with the profile, message boxes recorded, a printer double on one of its
// transports made reachable as the connection's port, and waits that keep
// the dialog's events flowing.
#pragma once

#include "firmware_handler.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "printerdouble.h"
#include "tempdir.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the event loop until cond holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs);

// The texts of the recorded message boxes, in order.
std::vector<QString> BoxTexts(const MessageBoxRecorder& rec);

enum class Link { Serial, Usb, Parallel, Tcp };
const char* LinkName(Link link);

class FwFixture {
public:
    // Connects g_Ports to a double on the link for a model, with a firmware
    // handler of the format; the double is started.
    FwFixture(Link link, int model, FirmwareHandler::Format format);
    // Lets a stopped reader go, stops the double, closes g_Ports.
    ~FwFixture();

    // Writes a file into the working folder and returns its full path.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);

    TempDir dir{true};
    MessageBoxRecorder boxes;
    std::unique_ptr<MockDeviceTree> tree;
    std::unique_ptr<PrinterDouble> printer;
    std::shared_ptr<FirmwareHandler> handler;
};
