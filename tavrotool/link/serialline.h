// Line settings of a serial port as termios, shared by every serial link
// (the connection object, the wireless module's link). No Qt.
//
// Raw mode: every byte passes unchanged in both directions (no echo, no
// line editing, no CR/LF translation, no XON/XOFF bytes taken out unless
// software flow keeps it on).
#pragma once

#include <termios.h>

// Codes as the serial settings store them.
enum SerialParity { SERIAL_PARITY_NONE = 0, SERIAL_PARITY_ODD = 1, SERIAL_PARITY_EVEN = 2,
                    SERIAL_PARITY_MARK = 3, SERIAL_PARITY_SPACE = 4 };
enum SerialStopBits { SERIAL_STOP_ONE = 0, SERIAL_STOP_ONE5 = 1, SERIAL_STOP_TWO = 2 };
enum SerialFlow { SERIAL_FLOW_HW = 1, SERIAL_FLOW_SW = 2, SERIAL_FLOW_NONE = 3 };

// Turns the port's current settings in *tio into the wanted ones: raw mode,
// baud rate, 5-8 data bits, parity, stop bits (any code other than 1 and 2
// means one), and flow: HW sets RTS/CTS, NONE clears every handshake, SW
// keeps the handshake settings the port had. Returns 0, or EINVAL for a
// baud rate, data-bit count or parity that cannot be set.
int BuildSerialTermios(termios* tio, int baud, int dataBits, int parity, int stopBits, int flow);

// Raises DTR for HW flow, drops DTR and RTS for NONE, leaves them for SW.
// Ports without modem lines (pseudo terminals) are left alone.
void SetSerialModemLines(int fd, int flow);
