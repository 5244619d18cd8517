// DlgInput: the "Print to File" prompt (template 139) for the output file
// name. Edit 1062 holds the name, button 1 is OK; Esc and the close box end
// it with IDCANCEL. An empty name cannot be confirmed (message 0).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;

class DlgInput : public QDialog {
public:
    enum { IDD = 139, IDC_OUTPUT_FILE = 1062 };

    explicit DlgInput(QWidget* parent = nullptr);

    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

    // The typed name, read after the dialog has ended.
    QString m_strFileName;

protected:
    bool OnInitDialog();
    void OnOK();

    void accept() override { OnOK(); }

private:
    QLineEdit* m_pEdit = nullptr;
};

// Asks the output file name the way the connection object does: runs
// DlgInput, returns true with *name on OK. Tests and callers without a
// display can replace the prompt with ScopedFileNamePrompt.
bool PromptOutputFileName(QString* name);

using FileNamePrompt = std::function<bool(QString* name)>;

class ScopedFileNamePrompt {
public:
    explicit ScopedFileNamePrompt(FileNamePrompt prompt);
    ~ScopedFileNamePrompt();
    ScopedFileNamePrompt(const ScopedFileNamePrompt&) = delete;
    ScopedFileNamePrompt& operator=(const ScopedFileNamePrompt&) = delete;

private:
    FileNamePrompt m_prev;
};
