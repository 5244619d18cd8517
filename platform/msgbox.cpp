/*
 * Routes every message box through TavroMessageBox: it hands the record to the most recently
 * installed MessageBoxRecorder when one exists, otherwise shows a QMessageBox on the application's
 * thread, making a caller on another thread wait for the answer. Recorders nest through m_prev
 * under g_recorderMutex; each recorder's own mutex guards its records and scripted answers.
 */
#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <atomic>

namespace {
std::mutex g_recorderMutex;
MessageBoxRecorder* g_recorder = nullptr;

// Any icon bits other than MB_ICONWARNING, none included, show the Information icon; any result
// other than Yes, No or Cancel reads as IDOK.
int ShowNow(const QString& text, unsigned type, const QString& caption, QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    // File names and texts from a printer may look like markup: shown as
    // they stand.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    unsigned icon = type & 0xF0;
    box.setIcon(icon == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::Information);
    switch (type & 0x0F) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}
} // namespace

const QString& DefaultMessageBoxCaption()
{
    static const QString caption = QStringLiteral("TAVROSet");
    return caption;
}

int TavroMessageBox(const QString& text, unsigned type, const QString& caption, int index, QWidget* parent)
{
    // An empty caption is replaced by the default before the record is built, so a recorder sees
    // what would be shown.
    MessageBoxRecord rec{text, caption.isEmpty() ? DefaultMessageBoxCaption() : caption, type, index};
    {
        std::lock_guard<std::mutex> lock(g_recorderMutex);
        // Take runs with g_recorderMutex held, so the recorder cannot be destroyed during the
        // call.
        if (g_recorder)
            return g_recorder->Take(rec);
    }
    QCoreApplication* app = QCoreApplication::instance();
    // With no application nothing can be shown: Yes/No questions answer IDNO, all others IDOK.
    if (!app)
        return (type & 0x0F) == MB_YESNO ? IDNO : IDOK;
    if (QThread::currentThread() == app->thread())
        return ShowNow(rec.text, type, rec.caption, parent);
    // Stays IDCANCEL if the blocking call is not delivered; the box shown for another thread has
    // no parent.
    int answer = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowNow(rec.text, type, rec.caption, nullptr); }, Qt::BlockingQueuedConnection);
    return answer;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    std::lock_guard<std::mutex> lock(g_recorderMutex);
    m_prev = g_recorder;
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    std::lock_guard<std::mutex> lock(g_recorderMutex);
    g_recorder = m_prev;
}

void MessageBoxRecorder::ScriptAnswers(std::vector<int> answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> MessageBoxRecorder::Records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<QString> MessageBoxRecorder::Texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<QString> out;
    for (const MessageBoxRecord& r : m_records)
        out.push_back(r.text);
    return out;
}

size_t MessageBoxRecorder::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.size();
}

void MessageBoxRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

// Records every box, then answers from the front of the script; with no script an OK/Cancel box
// also answers IDOK.
int MessageBoxRecorder::Take(const MessageBoxRecord& rec)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(rec);
    if (!m_answers.empty()) {
        int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    switch (rec.type & 0x0F) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
    }
}
