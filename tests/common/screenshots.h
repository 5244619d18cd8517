// The common part of the screenshot programs, which render dialogs into PNG
// files for a visual check:
//   <program> <output folder> <tag>
// The dialogs' language follows the locale of the process (LC_ALL=ko_KR.UTF-8
// for Korean); the tag ("en", "ko") goes into the file names.
#pragma once

#include <QPixmap>
#include <QString>
#include <functional>

class QWidget;

class Screenshots {
public:
    Screenshots(const QString& folder, const QString& tag) : m_folder(folder), m_tag(tag) {}

    const QString& tag() const { return m_tag; }

    // Shows the widget, lets it lay out and paint, and saves its picture as
    // <output folder>/<name>.png; prints "wrote <path>" or "FAILED <path>".
    bool Save(QWidget* w, const QString& name);
    // Saves what the screen shows of the widget's window at this moment, as
    // the user sees it (nothing is shown, laid out or painted first).
    bool SaveOnScreen(QWidget* w, const QString& name);

    // False once a picture could not be written.
    bool allWritten() const { return m_allWritten; }

private:
    bool Write(const QPixmap& picture, const QString& name);

    QString m_folder;
    QString m_tag;
    bool m_allWritten = true;
};

// Makes the QApplication, reads the output folder and the tag from the
// command line (in the locale's encoding), creates the folder and runs
// shoot. Returns 0 when shoot returned true and every picture was written,
// 1 otherwise, 2 (after printing the usage) when the command line is short.
int RunScreenshots(int argc, char* argv[], const std::function<bool(Screenshots&)>& shoot);
