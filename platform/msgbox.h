// The message-box function of TavroTool. Every message box goes through
// TavroMessageBox; tests install a MessageBoxRecorder to capture what would
// have been shown and to script the answers.
#pragma once

#include "wintypes.h"

#include <QString>
#include <deque>
#include <mutex>
#include <vector>

class QWidget;

struct MessageBoxRecord {
    QString text;
    QString caption;
    unsigned type = MB_OK;
    int index = -1; // message-table index when the caller gave one
};

// Shows a modal message box on the GUI thread (a caller on another thread
// waits for the answer) and returns IDOK, IDYES, IDNO or IDCANCEL.
// An empty caption means the application's caption, "TAVROSet".
int TavroMessageBox(const QString& text, unsigned type = MB_OK, const QString& caption = QString(),
                    int index = -1, QWidget* parent = nullptr);

const QString& DefaultMessageBoxCaption();

// While one exists, message boxes are recorded instead of shown. Answers are
// taken from the script in order; with the script empty, OK and Yes kinds
// answer IDOK / IDYES.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void ScriptAnswers(std::vector<int> answers);
    std::vector<MessageBoxRecord> Records() const;
    // The texts of the records, in order.
    std::vector<QString> Texts() const;
    size_t Count() const;
    void Clear();

    int Take(const MessageBoxRecord& rec); // used by TavroMessageBox

private:
    mutable std::mutex m_mutex;
    std::vector<MessageBoxRecord> m_records;
    std::deque<int> m_answers;
    MessageBoxRecorder* m_prev = nullptr;
};
