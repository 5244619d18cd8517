// CFwFileChoice: the firmware file a download dialog sends. It holds the
// file's full path and its name, remembers both under "FOLDER" and "FILE" in
// the dialog's section of the application profile, and runs the file dialog
// that chooses the file.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class CFwFileChoice {
public:
    explicit CFwFileChoice(const char* section) : m_section(section) {}

    // Reads the remembered path and name (empty when absent).
    void Load();
    // Remembers the path and the name.
    void Save() const;
    // The file dialog for an existing file with the name filters, opened in
    // the folder of the current path; an empty text when it was cancelled.
    QString Ask(QWidget* parent, const QStringList& filters) const;
    // Takes a chosen file: its full path and its name.
    void Take(const QString& chosen);

    QString m_strPath;     // full path of the file
    QString m_strFileName; // its name

private:
    const char* m_section;
};
