// Shared set-up of the firmware dialog tests: a temporary working folder
// with the profile, message boxes recorded, a printer double on one of its
// transports made reachable as the connection's port, and waits that keep
// the dialog's events flowing.
#pragma once

#include "doubleports.h"
#include "firmware_handler.h"
#include "guitest.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "printerdouble.h"
#include "tempdir.h"

#include <memory>
#include <string>
#include <vector>

class FwFixture {
public:
    // Connects g_Ports to a double on the link for a model, with a firmware
    // handler of the format; the double is started.
    FwFixture(PrinterLink link, int model, FirmwareHandler::Format format);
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
