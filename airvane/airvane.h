// Airvane, the wireless LAN setting library: each export runs one modal
// dialog on the caller's thread (which must be the thread of the caller's
// QApplication) and returns when it closes.
//
//   WiFi_test    station setup of a Tavro printer
//   WiFi_test2   station setup of a Molta printer
//   WiFi_test3   access-point setup of a Tavro printer
//   WiFi_test4   access-point setup of a Molta printer
//
// The argument is the caller's window handle (a QWidget* as void*); it is
// kept but changes nothing. The result is 1 when the last Molta dialog of
// the process completed its setting chain, 0 otherwise (0 when none ran).
// A call made while another export runs, from another thread or without a
// QApplication shows nothing and returns the same byte.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

unsigned char WiFi_test(void* hWnd);
unsigned char WiFi_test2(void* hWnd);
unsigned char WiFi_test3(void* hWnd);
unsigned char WiFi_test4(void* hWnd);

#ifdef __cplusplus
}
#endif
