#include "paraportctl.h"

CParaPortCtl::~CParaPortCtl() { Close(); }
int CParaPortCtl::Open(const QString&) { return 0; }
int CParaPortCtl::Write(const void*, int) { return 0; }
int CParaPortCtl::Read(void*, int) { return 0; }
int CParaPortCtl::Close() { return 1; }
BOOL CParaQueue::Push(BYTE) { return FALSE; }
BYTE CParaQueue::Pop() { return 0; }
BOOL CParaQueue::IsEmpty() const { return TRUE; }
void CParaQueue::Clear() {}
