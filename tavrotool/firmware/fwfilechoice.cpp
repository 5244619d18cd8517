/*
 * Keeps the chosen firmware file in the profile section given at construction: Load and Save read
 * and write the full path and the name, Ask runs the file dialog, and Take stores what it
 * returned.
 */
#include "fwfilechoice.h"

#include "ini.h"

#include <QFileDialog>
#include <QFileInfo>

void CFwFileChoice::Load()
{
    m_strPath = QString::fromStdString(AppProfile().GetProfileString(m_section, "FOLDER"));
    m_strFileName = QString::fromStdString(AppProfile().GetProfileString(m_section, "FILE"));
}

void CFwFileChoice::Save() const
{
    AppProfile().WriteProfileString(m_section, "FOLDER", m_strPath.toStdString().c_str());
    AppProfile().WriteProfileString(m_section, "FILE", m_strFileName.toStdString().c_str());
}

QString CFwFileChoice::Ask(QWidget* parent, const QStringList& filters) const
{
    QFileDialog dlg(parent);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    // The dialog opens in the folder of the stored full path; with none stored, the dialog's
    // default folder is used.
    if (!m_strPath.isEmpty())
        dlg.setDirectory(QFileInfo(m_strPath).absolutePath());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void CFwFileChoice::Take(const QString& chosen)
{
    const QFileInfo info(chosen);
    m_strPath = info.absoluteFilePath();
    m_strFileName = info.fileName();
}
