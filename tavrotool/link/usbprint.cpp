/*
 * These TavroTool wrappers call the Qt-free core: the serial lookup's result is turned into a
 * QString, and the printer search runs with log lines on and a 1024-byte path buffer. The file
 * also maps a model index to the product ids that are tried for it.
 */
#include "usbprint.h"

QString FindUsbSerialPort(QString* out, const char* prefix)
{
    QString name = QString::fromStdString(FindUsbSerialPortName(prefix));
    // out may be null; the name is returned either way.
    if (out)
        *out = name;
    return name;
}

BOOL IsUsbSerDevice(const char* prefix)
{
    return FindUsbSerialPortName(prefix).empty() ? FALSE : TRUE;
}

int OpenUsbPrinterInterface(const char* prefix, char* pathOut)
{
    // 1024 matches the room the header promises for pathOut.
    return OpenUsbPrinterInterfaceCore(prefix, pathOut, 1024, true);
}

int FindUsbPrinter(const char* prefix)
{
    return CountUsbPrinters(prefix, true);
}

const std::vector<const char*>& UsbProductIdsForModel(int model)
{
    // Model 3 printers carry product id 0102 (the id the main dialog finds
    // them by), so it is tried after 3004 for model 3.
    static const std::vector<const char*> ids3 = {"3004", "0102"};
    static const std::vector<const char*> ids4 = {"3004"};
    static const std::vector<const char*> ids5 = {"3002", "3502", "3A06", "3A0A", "3102",
                                                  "3A16", "3A1C", "3A18", "3A1E"};
    static const std::vector<const char*> ids6 = {"3012", "3004", "3512", "3A08"};
    static const std::vector<const char*> idsOther = {"0101"};
    // Each list is tried in its stored order; any model other than 3 to 6 gets only "0101".
    switch (model) {
    case 3: return ids3;
    case 4: return ids4;
    case 5: return ids5;
    case 6: return ids6;
    default: return idsOther;
    }
}

std::string TavroUsbPrefix(const char* productId)
{
    return std::string(TAVRO_USB_PREFIX) + productId;
}
