/*
 * Maps each PrinterLink to its name and to the printer double's transport, and fills a CPorts
 * object with fixed line settings. It then wires a started double in as that object's port:
 * through a node in the mock device tree for serial, USB and parallel links, or through Socklane's
 * target for TCP. SetUpPorts and PointPortsAt set different fields of the object.
 */
#include "doubleports.h"

#include "socklane.h"

const char* PrinterLinkName(PrinterLink link)
{
    switch (link) {
    case PrinterLink::Serial: return "serial";
    case PrinterLink::Usb: return "usb";
    case PrinterLink::Parallel: return "parallel";
    case PrinterLink::Tcp: return "tcp";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

PrinterDouble::Transport TransportOf(PrinterLink link)
{
    switch (link) {
    case PrinterLink::Serial: return PrinterDouble::SERIAL_PTY;
    case PrinterLink::Usb: return PrinterDouble::USB_PRINTER_PTY;
    case PrinterLink::Parallel: return PrinterDouble::PARALLEL_PTY;
    case PrinterLink::Tcp: return PrinterDouble::TCP_LOOPBACK;
    }
    // A value outside the enumerators falls back to the serial pty.
    return PrinterDouble::SERIAL_PTY;
}

void SetUpPorts(CPorts& ports, int model, BYTE function)
{
    ports.m_nModel = model;
    ports.m_byFunction = function;
    ports.m_nBaud = 115200;
    ports.m_nDataBits = 8;
    ports.m_nParity = PARITY_NONE;
    ports.m_nStopBits = STOPBITS_ONE;
    ports.m_nFlow = FLOW_NONE;
}

void PointPortsAt(CPorts& ports, PrinterLink link, int model, PrinterDouble& printer, MockDeviceTree& tree)
{
    switch (link) {
    case PrinterLink::Serial:
        tree.AddUart("ttyS0", 4, printer.Path());
        ports.m_strPort = QStringLiteral("ttyS0");
        break;
    case PrinterLink::Usb:
        // The product id follows the model, with one shared id for every model but the two named;
        // the vendor id is the same for all.
        tree.AddUsbPrinter("lp0", "1C8A", model == MODEL_TAVRO61 ? "0101" : model == MODEL_TAVRO67 ? "3012" : "3002",
                           printer.Path());
        ports.m_strPort = QStringLiteral("USB");
        break;
    case PrinterLink::Parallel:
        // Usb and Parallel both use the name lp0, but the USB node lies under <dev>/usb, so both
        // fit in one tree.
        tree.AddParallel("lp0", printer.Path());
        ports.m_strPort = QStringLiteral("lp0");
        break;
    case PrinterLink::Tcp:
        // TCP uses no tree node; the target is the double's own loopback port.
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", printer.Port());
        ports.m_strPort = QStringLiteral("ETHERNET_II");
        break;
    }
}
