/* Netkiln: the Ethernet setting library.
 *
 * DLLfunc_Eth2_Setting runs the Ethernet setting dialog modally on the
 * caller's thread, on the caller's QApplication, and returns when the user
 * closes it. Each call shows a fresh dialog (empty printer list, port 6001).
 * In it the user finds printers on the local network by UDP broadcast to
 * port 2918, or over USB through the USB port library Plugrin, and writes new
 * IP, subnet, gateway, port and DHCP settings to one of them.
 *
 * Without a QApplication, or from a thread other than the application's, the
 * call returns at once without showing anything.
 */
#ifndef NETKILN_H
#define NETKILN_H

#ifdef __cplusplus
extern "C" {
#endif

#define NETKILN_API __attribute__((visibility("default")))

NETKILN_API void DLLfunc_Eth2_Setting(void);

#ifdef __cplusplus
}
#endif

#endif /* NETKILN_H */
