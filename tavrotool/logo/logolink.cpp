/*
 * Sends the output of the logo pages by port kind: network commands go through Socklane, and
 * everything else through the shared CPorts object. The link records whether it opened the port,
 * whether it connected the socket and which notify window it set. Close undoes only those, and
 * clears the notify window only while it still holds the link's own window.
 */
#include "logolink.h"

#include "delay.h"
#include "ports.h"
#include "socklane.h"

#include <cerrno>

BOOL g_bLogoToFile = FALSE;

LogoLinkKind LogoLinkKindOf(const QString& portName)
{
    switch (PortKindOf(portName)) {
    case PORT_PARALLEL: return LOGO_LINK_PARALLEL;
    case PORT_NETWORK: return LOGO_LINK_NETWORK;
    default: return LOGO_LINK_PORT;
    }
}

bool LogoWritesToFile(const CPorts& ports)
{
    return g_bLogoToFile || PortKindOf(ports.m_strPort) == PORT_FILE;
}

CLogoLink::CLogoLink(CPorts& ports) : m_Ports(ports), m_nKind(LogoLinkKindOf(ports.m_strPort)) {}

CLogoLink::~CLogoLink()
{
    Close();
}

bool CLogoLink::OpenPort(bool closeFirst, void* window)
{
    if (closeFirst)
        m_Ports.Close();
    if (g_bLogoToFile)
        m_Ports.SetPortName(QStringLiteral("FILE"));
    m_Ports.m_hNotifyWnd = window;
    m_pWindow = window;
    // errno is cleared before Open, so after a failure m_nLastError holds only what Open itself
    // set.
    errno = 0;
    if (!m_Ports.Open()) {
        m_nLastError = errno;
        if (m_Ports.m_hNotifyWnd == window)
            m_Ports.m_hNotifyWnd = nullptr;
        m_pWindow = nullptr;
        return false;
    }
    m_bOpened = true;
    return true;
}

bool CLogoLink::Connect()
{
    if (SocklaneConnect() != 1) {
        SocklaneClose();
        return false;
    }
    m_bConnected = true;
    return true;
}

bool CLogoLink::Write(const void* buf, int len)
{
    m_nLastWrite = 0;
    // A length of 0 or less counts as written and touches no port.
    if (len <= 0)
        return true;
    if (m_nKind == LOGO_LINK_NETWORK)
        m_nLastWrite = m_bConnected ? SocklaneSend(static_cast<const unsigned char*>(buf), len) : 0;
    else
        m_nLastWrite = m_Ports.Write(buf, len);
    return m_nLastWrite == len;
}

bool CLogoLink::AllTaken()
{
    if (m_nKind != LOGO_LINK_NETWORK)
        return true;
    return m_bConnected && SocklaneWaitAcknowledged(LOGO_NET_ACK_IDLE_MS) == 1;
}

void CLogoLink::Close()
{
    if (m_bOpened) {
        m_Ports.Close();
        m_bOpened = false;
    }
    if (m_pWindow && m_Ports.m_hNotifyWnd == m_pWindow)
        m_Ports.m_hNotifyWnd = nullptr;
    m_pWindow = nullptr;
    if (m_bConnected) {
        SocklaneClose();
        m_bConnected = false;
    }
}

void CLogoLink::ReopenUsbAfterCommand()
{
    if (PortKindOf(m_Ports.m_strPort) != PORT_USB)
        return;
    TavroSleep(LOGO_USB_RESTART_MS);
    for (int attempt = 0; attempt < LOGO_USB_OPEN_TRIES; ++attempt) {
        if (m_Ports.Open())
            break;
        // The pauses fall from 500 to 100 ms, one after each failed attempt. The port is closed
        // only after the first failure.
        TavroSleep(500 - 100 * attempt);
        if (attempt == 0)
            m_Ports.Close();
    }
    // The reopen only tests the port: whichever attempt opened it, the port ends closed.
    if (m_Ports.m_bOpen)
        m_Ports.Close();
}
