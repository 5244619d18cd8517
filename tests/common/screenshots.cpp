/*
 * Saves widget pictures as PNG files in one output folder for the screenshot programs. Save and
 * SaveOnScreen each take a picture and pass it to Write, which builds the path, prints the outcome
 * and clears the shared all-written flag on any failure. RunScreenshots builds the application and
 * the Screenshots object from the command line and turns the shoot result and that flag into the
 * exit code.
 */
#include "screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

bool Screenshots::Save(QWidget* w, const QString& name)
{
    w->show();
    // Events posted while events are processed wait for the next round, so several rounds let
    // layout and paint run before grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return Write(w->grab(), name);
}

bool Screenshots::SaveOnScreen(QWidget* w, const QString& name)
{
    QScreen* screen = w->screen();
    // With no screen, the null pixmap makes Write report FAILED.
    return Write(screen ? screen->grabWindow(w->winId()) : QPixmap(), name);
}

bool Screenshots::Write(const QPixmap& picture, const QString& name)
{
    const QString path = QDir(m_folder).filePath(name + ".png");
    // A null picture is never saved and counts as a failure.
    const bool ok = !picture.isNull() && picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    m_allWritten &= ok;
    return ok;
}

int RunScreenshots(int argc, char* argv[], const std::function<bool(Screenshots&)>& shoot)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <tag>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    Screenshots shots(out, QString::fromLocal8Bit(argv[2]));
    const bool ok = shoot(shots);
    return ok && shots.allWritten() ? 0 : 1;
}
