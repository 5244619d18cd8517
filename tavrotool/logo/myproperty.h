// CMyProperty: the logo tool's property sheet, and CLogoPage, the base of
// its five pages.
//
// The sheet shows one page at a time behind a row of tabs, with OK and
// Cancel below. A page is set up (OnInitDialog) when it is first shown;
// OnSetActive runs each time it is shown and OnKillActive each time it is
// left, by a tab, by OK or when the sheet ends with OK; a page whose
// OnKillActive returns FALSE keeps the user on it.
#pragma once

#include "tavrodialog.h"
#include "wintypes.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QTabBar;
class QStackedWidget;
class QPushButton;

class CLogoPage : public QWidget {
public:
    CLogoPage(int idd, const QString& caption);

    int IDD() const { return m_nIDD; }
    const QString& Caption() const { return m_strCaption; }
    bool IsInitialised() const { return m_bInitialised; }

    // Called by the sheet.
    void InitOnce();
    virtual BOOL OnSetActive() { return TRUE; }
    // The base leaves the page after a successful data exchange.
    virtual BOOL OnKillActive();
    virtual void OnOK() {}

    // Moves the members into the controls (save FALSE) or the controls into
    // the members (save TRUE); FALSE when a value is refused (the page then
    // has shown its message).
    BOOL UpdateData(BOOL save = TRUE);

protected:
    virtual void OnInitDialog() {}
    virtual BOOL DoDataExchange(BOOL save)
    {
        (void)save;
        return TRUE;
    }
    // Reads a number from an edit for the exchange; out of [lo, hi] (or not
    // a number) shows the refusal, focuses the edit and gives false.
    static bool ExchangeInt(class QLineEdit* edit, int* value, int lo, int hi);

private:
    int m_nIDD;
    QString m_strCaption;
    bool m_bInitialised = false;
};

class CMyProperty : public CTavroDialog {
public:
    // The sheet with its caption, opening on page selectPage.
    CMyProperty(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
    ~CMyProperty() override;

    // Adds a page; the sheet owns it.
    void AddPage(CLogoPage* page);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CLogoPage* GetPage(int i) const { return m_Pages.at(size_t(i)); }
    int GetActiveIndex() const { return m_nActive; }
    CLogoPage* GetActivePage() const { return m_nActive >= 0 ? m_Pages.at(size_t(m_nActive)) : nullptr; }
    // Leaves the active page and shows page i; false when the active page
    // keeps the user.
    bool SetActivePage(int i);

    int DoModal() { return exec(); }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnTabChanged(int index);

    std::vector<CLogoPage*> m_Pages;
    QTabBar* m_pTabs;
    QStackedWidget* m_pStack;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    int m_nActive = -1;
    int m_nStartPage;
    bool m_bSwitching = false;
};

// --- Shared by the list pages ----------------------------------------------
class CListCtrlS;
class CLogoLink;
class QLineEdit;
class QSlider;

// True when the pages show their Korean labels.
bool LogoKoreanUi();
// The four list columns " ", "   No.", "Name", "Size" with the check box
// column checkWidth pixels wide (0 hides it).
void SetupLogoColumns(CListCtrlS& list, int checkWidth);
// The count and size texts when a list page is set up: those of g_LogoList
// once the application has loaded the list; else the zero texts, which then
// become the list's (g_nTotalImageBytes 0) and the list counts as loaded.
// Returns true when the zero texts were set.
bool InitLogoListTexts(QString* count, QString* size);
// The used kilobytes at the start of a size text.
int UsedKilobytes(const QString& sizeText);
// Model index 5 holds 128 KB of NV graphics: the notice when the size text
// names more. True when it was shown.
bool ShowCapacityNotice(int model, const QString& sizeText);
// The printer name a page shows for a model.
QString LogoPrinterName(int model);
// Sends the printer check; a failed write shows the write error (over
// parent) and gives FALSE.
BOOL CheckLogoPrinter(CLogoLink& link, QWidget* parent);

// --- The black/white threshold (Preview Image and Advanced) ----------------
// The edit takes up to four digits and reports each edit to onEdit; the
// slider reports each move to onMove (a click beside the handle once the
// slider has moved).
void SetupThresholdControls(QWidget* page, QSlider* slider, QLineEdit* edit, const std::function<void()>& onMove,
                            const std::function<void()>& onEdit);
// The slider moved: its value is the threshold, written into the edit.
void ThresholdFromSlider(const QSlider* slider, QLineEdit* edit, int* threshold);
// The edit changed: 0..255 is the threshold and moves the slider; anything
// else counts as the neutral 128 (the edit keeps its text).
void ThresholdFromEdit(const QLineEdit* edit, QSlider* slider, int* threshold);
// The threshold the tool uses now for a page: g_nThreshold, shown by the
// slider; outside 0..255 the neutral 128 (the slider stays).
int PublishedThreshold(QSlider* slider);
