// Bookkeeping of the logo list: adding, numbering, sizing and removing
// pictures against the NV capacity, and the LOGO section of the profile.
#pragma once

#include "logolist.h"

#include <QString>
#include <QStringList>

#include <functional>

class CProcess {
public:
    CProcess();
    virtual ~CProcess();

    void Reset();
    // Adds one picture (number 0 for a new file, the stored number for one
    // read from the profile). FALSE when it is not added.
    BOOL AddImage(int number, const QString& path);
    // Lets the user choose picture files and adds them until one is refused.
    BOOL AddFiles();
    BOOL RemoveImage(int number);
    BOOL AdoptRefusedNumbers();
    void CountRows();
    BOOL SortFreeNumbers();

    // The stored list when the logo tool opens: Reset, then the LOGO keys
    // from 1 up to the first path that does not load. Sets g_nImageCount and
    // g_anAutoCenter[0]; returns the number of keys read (0: none loaded).
    int LoadStoredList();
    // The stored list again (Reset button, after the caller's Reset): every
    // key up to the first empty value; files that do not load are skipped.
    void ReloadStoredList();

    // The file chooser of AddFiles: fills the chosen paths and returns false
    // when the dialog was cancelled. Tests replace it; an empty function
    // restores the file dialog.
    using FileChooser = std::function<bool(QStringList& files)>;
    static void SetFileChooser(FileChooser chooser);

    int m_nTotalBytes = 0;
    int m_nRefused = 0;
    int m_nFreeCount = 0;
    int m_nFreeNext = 0;
    int m_anFree[LOGO_MAX_IMAGES] = {};
    int m_nCount = 0;
    QString m_strSizeText;
    QString m_strCountText;
    QString m_strNo;
    QString m_strSize;
    QString m_strName;
    QString m_strPath;

private:
    void AppendFree(int number);
    void ReleaseStoredNumber(int number);
    int TakeNumber(int given);
    bool PendingFree(int number) const;
};

// Logo number of a list row (its No. text), 0 when it holds none.
int LogoRowNumber(int row);

// The LOGO section: values of "Logofile1", "Logofile2", ... up to the first
// empty or absent one (at most 255).
QStringList ReadLogoSection();
// Writes the paths as keys 1..n and removes the keys above n that an earlier,
// longer list left; g_anAutoCenter[0] := n. False when the file could not be
// written.
bool WriteLogoSection(const QStringList& paths);
