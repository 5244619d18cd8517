/*
 * Builds the "Print to File" dialog in Qt and the prompt behind PromptOutputFileName. DoModal
 * clears the edit and maps exec to IDOK or IDCANCEL. OnOK stores the text and accepts only
 * non-empty names. ScopedFileNamePrompt swaps in a replacement prompt under one mutex and restores
 * the earlier one.
 */
#include "dlginput.h"

#include "messages.h"
#include "wintypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

namespace {
std::mutex g_promptMutex;
FileNamePrompt g_prompt;
} // namespace

DlgInput::DlgInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Print to File"));
    auto* label = new QLabel(QStringLiteral("Input the output file name"), this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_OUTPUT_FILE));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

int DlgInput::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool DlgInput::OnInitDialog()
{
    m_pEdit->setText(QString());
    m_pEdit->setFocus();
    return true;
}

void DlgInput::OnOK()
{
    QString text = m_pEdit->text();
    if (text.isEmpty()) {
        // An empty name keeps the dialog open with a message, so m_strFileName only ever receives
        // non-empty text.
        ShowMsg(MSG_INPUT_FILE_NAME, MB_OK, this);
        return;
    }
    m_strFileName = text;
    QDialog::accept();
}

bool PromptOutputFileName(QString* name)
{
    FileNamePrompt prompt;
    {
        std::lock_guard<std::mutex> lock(g_promptMutex);
        // The prompt is copied out under the lock and called after release, so a prompt that
        // installs another ScopedFileNamePrompt does not relock a mutex already held.
        prompt = g_prompt;
    }
    if (prompt)
        return prompt(name);
    DlgInput dlg;
    if (dlg.DoModal() != IDOK)
        return false;
    *name = dlg.m_strFileName;
    return true;
}

ScopedFileNamePrompt::ScopedFileNamePrompt(FileNamePrompt prompt)
{
    std::lock_guard<std::mutex> lock(g_promptMutex);
    // The earlier prompt is kept so nested scopes restore in reverse order; an empty
    // FileNamePrompt brings back the real dialog.
    m_prev = std::move(g_prompt);
    g_prompt = std::move(prompt);
}

ScopedFileNamePrompt::~ScopedFileNamePrompt()
{
    std::lock_guard<std::mutex> lock(g_promptMutex);
    g_prompt = std::move(m_prev);
}
