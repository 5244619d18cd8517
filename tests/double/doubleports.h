// A connection object pointed at a printer double: the double's transport
// for each kind of link, the line settings the doubles run with, and the
// double made reachable as the connection's port.
#pragma once

#include "mockdevtree.h"
#include "ports.h"
#include "printerdouble.h"

enum class PrinterLink { Serial, Usb, Parallel, Tcp };

// "serial", "usb", "parallel", "tcp".
const char* PrinterLinkName(PrinterLink link);

// The double's transport that plays the link.
PrinterDouble::Transport TransportOf(PrinterLink link);

// 115200 baud, 8 data bits, no parity, one stop bit, no flow control; the
// model index and the function code.
void SetUpPorts(CPorts& ports, int model, BYTE function);

// Makes the started double the port of `ports`: the UART ttyS0, the USB
// printer lp0 with the hardware id of the model, or the parallel port lp0 in
// the tree, each with the double as its node; or, for TCP, Socklane's target
// at the double's loopback port.
void PointPortsAt(CPorts& ports, PrinterLink link, int model, PrinterDouble& printer, MockDeviceTree& tree);
