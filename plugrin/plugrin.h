/* Plugrin: the USB port library.
 *
 * Holds at most one USB printer-class connection per process. The printer is
 * chosen by model name; callers write bytes to it, can have its reply read at
 * once into the library's receive queue, and then take the queued bytes. Two
 * canned queries ask the printer's name and its cover and paper status.
 *
 * Every call runs on the caller's thread and returns when its I/O is done;
 * calls from several threads are serialised. Results:
 *   - no connection (before the first DLLfunc_USB_OPEN, after
 *     DLLfunc_USB_Close): write, read and name give -1, status gives 0xFF;
 *   - after an open that found no printer: writes give 0, reads give what is
 *     still queued;
 *   - after an open that returned 1: the printer is open.
 *
 * Receive notice: while a reply is read, the library tells the window given
 * to DLLfunc_USB_OPEN that bytes are queued, by calling the hook set with
 * DLLfunc_USB_SetNotifyHook as hook(window, PLUGRIN_WM_USB_RXDATA, 0, 0).
 * The call is synchronous, on the caller's thread, from inside
 * DLLfunc_USB_WriteData or DLLfunc_USB_GetPrinterName/GetPrinterSatus. No
 * hook, or a null window, means no notice (as when the window ignores it).
 * The hook may call DLLfunc_USB_ReadData; it must not wait for another thread
 * that calls into the library. A Qt caller passes its QWidget* as the window
 * and delivers the notice to it, for example:
 *
 *   static void Notice(void* wnd, unsigned msg, uintptr_t w, intptr_t l)
 *   {
 *       CWinMsgEvent ev(msg, w, l);
 *       QCoreApplication::sendEvent(static_cast<QObject*>(wnd), &ev);
 *   }
 *   DLLfunc_USB_SetNotifyHook(Notice);
 */
#ifndef PLUGRIN_H
#define PLUGRIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLUGRIN_API __attribute__((visibility("default")))

/* The receive notice (the same number as WM_USB_RXDATA in wintypes.h). */
#define PLUGRIN_WM_USB_RXDATA 0x70Bu

/* Status bits of DLLfunc_USB_GetPrinterSatus. */
enum { STATUS_COVER_OPEN = 0x04, STATUS_PAPER_END = 0x60 };

/* Room DLLfunc_USB_GetPrinterName needs in its buffer. */
enum { PLUGRIN_NAME_BUFFER = 99 };

/* Ends any earlier connection and opens the first present printer of the
 * model (compared upper-cased with the library's model table). hNotify is the
 * window that receives the notices (may be null). 1 opened, 0 not; after 0
 * the connection stays without a device. */
PLUGRIN_API int DLLfunc_USB_OPEN(void* hNotify, const char* model);

/* Writes len bytes; when readReply is non-zero, reads the printer's reply
 * into the receive queue before returning. -1 no connection, 0 not (fully)
 * written, 1 written. */
PLUGRIN_API int DLLfunc_USB_WriteData(const unsigned char* buf, int len, unsigned char readReply);

/* Copies up to max queued reply bytes to buf. -1 no connection, else the
 * count copied (0..max). */
PLUGRIN_API int DLLfunc_USB_ReadData(unsigned char* buf, int max);

/* Closes the printer and ends the connection; does nothing without one. */
PLUGRIN_API void DLLfunc_USB_Close(void);

/* Asks the printer's name (GS I 67) and copies the reply as received, without
 * a terminating zero, to buf (room for PLUGRIN_NAME_BUFFER bytes). -1 no
 * connection, else the count copied (0..99). */
PLUGRIN_API int DLLfunc_USB_GetPrinterName(char* buf);

/* Asks the offline and paper-sensor status (DLE EOT 2, DLE EOT 4) and
 * returns STATUS_COVER_OPEN and/or STATUS_PAPER_END, 0 when neither, or 0xFF
 * when there is no connection or no reply. */
PLUGRIN_API unsigned char DLLfunc_USB_GetPrinterSatus(void);

/* Receive-notice hook (see above). Null removes it. */
typedef void (*PlugrinNotifyHook)(void* hWnd, unsigned int msg, uintptr_t wParam, intptr_t lParam);
PLUGRIN_API void DLLfunc_USB_SetNotifyHook(PlugrinNotifyHook hook);

#ifdef __cplusplus
}
#endif

#endif /* PLUGRIN_H */
