// Small set of fixed-size types and constants used across TavroTool and its
// libraries, so that byte layouts and return conventions read the same
// everywhere.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Window messages of the system. A "window" is a QObject (usually a QWidget)
// passed around as a pointer-sized handle.
constexpr unsigned WM_USER = 0x400;
constexpr unsigned WM_PORT_RXDATA = WM_USER + 1;   // bytes waiting in the receive queue
constexpr unsigned WM_SETTING_VALUE = WM_USER + 3; // a decoded user setting
constexpr unsigned WM_USB_RXDATA = 0x70B;          // Plugrin's receive notice

// Message-box kinds and answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
