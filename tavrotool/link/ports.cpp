#include "ports.h"

CPorts g_Ports;

CPorts::CPorts() = default;
CPorts::~CPorts() { Close(); }
CPorts::CPorts(const CPorts& other) { CopySettings(other); }
CPorts& CPorts::operator=(const CPorts& other)
{
    if (this != &other)
        CopySettings(other);
    return *this;
}
void CPorts::CopySettings(const CPorts& o)
{
    m_nStopBits = o.m_nStopBits;
    m_byFunction = o.m_byFunction;
    m_hNotifyWnd = o.m_hNotifyWnd.load();
    m_nModel = o.m_nModel;
    m_nFlow = o.m_nFlow;
    m_nDataBits = o.m_nDataBits;
    m_nParity = o.m_nParity;
    m_strPort = o.m_strPort;
    m_nBaud = o.m_nBaud;
}
int CPorts::Open() { return 0; }
int CPorts::Close() { return 0; }
int CPorts::Write(const void*, int) { return 0; }
int CPorts::ReadComm(void*, int) { return 0; }
int CPorts::EnumPorts(BOOL, QComboBox*) { return 0; }
int CPorts::PumpUsbReply() { return 0; }
int ThreadWatchComm(CPorts*) { return 0; }
PortKind PortKindOf(const QString& name) { return PortKindOf(name.toStdString()); }
