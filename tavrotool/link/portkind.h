// Port names of the connection: which kind of target a name stands for, the
// device node it opens, and the system's serial and parallel ports. No Qt.
//
// Names the user sees are the ones Linux gives: ttyS0, ttyUSB0, ttyACM0 (and
// any other tty that has a device behind it) for serial ports, lp0 for
// parallel ports; full paths (/dev/ttyUSB0, /dev/serial/by-id/...) work too.
// The keywords "USB", "FILE", "ETHERNET_II" and "WIFI" match in any case.
// The older names COMn and LPTn are still recognised as serial and parallel.
#pragma once

#include <string>
#include <vector>

enum PortKind {
    PORT_NONE = 0,   // empty name
    PORT_SERIAL,     // serial port, USB virtual COM port included
    PORT_PARALLEL,   // parallel port (/dev/lpN)
    PORT_USB,        // the USB printer-class device of the model ("USB")
    PORT_FILE,       // print to a file ("FILE")
    PORT_NETWORK,    // "ETHERNET_II" or "WIFI": never opened by the connection
    PORT_OTHER,      // none of these
};

// The one decision of what a port name stands for.
PortKind PortKindOf(const std::string& name);

// The device node that a serial or parallel port name opens: a bare name is
// looked up under DeviceRoots::Dev(), a full path is used as it is.
std::string PortDevicePath(const std::string& name);

// The system's serial ports (parallel false) or parallel ports (parallel
// true), in natural order (ttyS2 before ttyS10), as bare names. Returns false
// when the port class cannot be read at all (out is then empty).
// Serial: every tty of the tty class with a device behind it, except UART
// slots without a UART (type 0). Parallel: the lp driver's printer class.
bool EnumPortNames(bool parallel, std::vector<std::string>* out);
