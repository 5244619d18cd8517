#include "dlginput.h"

DlgInput::DlgInput(QWidget* parent) : QDialog(parent) {}
int DlgInput::DoModal() { return 2; }
bool DlgInput::OnInitDialog() { return true; }
void DlgInput::OnOK() {}
void DlgInput::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
bool PromptOutputFileName(QString*) { return false; }
ScopedFileNamePrompt::ScopedFileNamePrompt(FileNamePrompt) {}
ScopedFileNamePrompt::~ScopedFileNamePrompt() {}
