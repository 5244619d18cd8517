// USB printer-class link of TavroTool: the device search used by the
// connection object and the main dialog, and the USB virtual COM port lookup.
// The work is done by the Qt-free core in usbprintcore.h; these functions
// add TavroTool's error-log lines and its types.
#pragma once

#include "usbprintcore.h"
#include "wintypes.h"

#include <QString>
#include <vector>

// Vendor id of TavroTool's printers and the prefix every product id extends.
#define TAVRO_USB_VENDOR "1C8A"
#define TAVRO_USB_PREFIX "USB\\VID_1C8A&PID_"

// Opens the first present printer-class interface whose hardware id begins
// with prefix; its node path goes to pathOut (room for 1024 characters).
// Returns the descriptor or -1 (INVALID_HANDLE_VALUE); every failure and the
// open itself write one line to g_MsgLog.
int OpenUsbPrinterInterface(const char* prefix, char* pathOut);

// Number of present printer-class interfaces whose hardware id begins with
// prefix (counting stops at the first that cannot be opened, which counts);
// -1 when there is none or the search fails.
int FindUsbPrinter(const char* prefix);

// The USB virtual COM port (ttyACM0, ttyUSB0, ...) whose own USB device's id
// begins with prefix, stored in *out and returned; "" when none.
QString FindUsbSerialPort(QString* out, const char* prefix);

// TRUE when some USB virtual COM port's device id begins with prefix.
BOOL IsUsbSerDevice(const char* prefix);

// The product ids (four hex digits) tried for the port name "USB", in order,
// for a model index.
const std::vector<const char*>& UsbProductIdsForModel(int model);

// TAVRO_USB_PREFIX followed by productId.
std::string TavroUsbPrefix(const char* productId);
