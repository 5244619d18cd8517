/*
 * Runs the tabbed sheet of logo pages and holds the helpers that the list and threshold pages
 * share. The tab bar drives the sheet. A tab change first asks the old page's OnKillActive, which
 * runs its DoDataExchange through UpdateData. It then shows the new page in the stack, sets it up
 * once with InitOnce and calls OnSetActive. OK repeats the leave check on the active page and then
 * calls OnOK on each page that was ever set up. The free functions build list columns and texts,
 * read size texts, send the printer check and tie a threshold slider to its edit.
 */
#include "myproperty.h"

#include "langid.h"
#include "listctrls.h"
#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "tavrotool.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CLogoPage::CLogoPage(int idd, const QString& caption) : m_nIDD(idd), m_strCaption(caption) {}

void CLogoPage::InitOnce()
{
    // A page is set up at most once, however often it is shown.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitDialog();
}

BOOL CLogoPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CLogoPage::UpdateData(BOOL save)
{
    return DoDataExchange(save);
}

bool CLogoPage::ExchangeInt(QLineEdit* edit, int* value, int lo, int hi)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= lo && v <= hi) {
        *value = v;
        return true;
    }
    const bool korean = g_pMsg == g_strMsgKor;
    // Text that is not a number and a number out of range get different messages; lo 1, hi 255 and
    // the text "300" give the between-1-and-255 one.
    const QString text = !ok ? (korean ? QStringLiteral("정수를 입력하십시오.") : QStringLiteral("Please enter an integer."))
                             : (korean ? QStringLiteral("%1에서 %2 사이의 정수를 입력하십시오.")
                                       : QStringLiteral("Please enter an integer between %1 and %2."))
                                   .arg(lo)
                                   .arg(hi);
    TavroMessageBox(text, MB_ICONWARNING);
    // Focus and selection go back to the refused edit so the user can type over it.
    edit->setFocus();
    edit->selectAll();
    return false;
}

CMyProperty::CMyProperty(const QString& caption, QWidget* parent, int selectPage)
    : CTavroDialog(parent), m_nStartPage(selectPage)
{
    setWindowTitle(caption);
    m_pTabs = new QTabBar(this);
    m_pTabs->setExpanding(false);
    m_pTabs->setDrawBase(true);
    m_pStack = new QStackedWidget(this);
    m_pStack->setFrameShape(QFrame::StyledPanel);
    m_btnOK = SetControlId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    m_btnCancel = SetControlId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    // Neither button becomes the default one when it takes focus.
    m_btnOK->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);

    auto* top = new QVBoxLayout(this);
    top->setSpacing(0);
    top->addWidget(m_pTabs);
    top->addWidget(m_pStack, 1);
    top->addSpacing(8);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addSpacing(6);
    buttons->addWidget(m_btnCancel);
    top->addLayout(buttons);

    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int i) { OnTabChanged(i); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CMyProperty::~CMyProperty() = default;

void CMyProperty::AddPage(CLogoPage* page)
{
    m_Pages.push_back(page);
    m_pStack->addWidget(page);
    // Adding the first tab makes the tab bar emit currentChanged; blocking it keeps OnTabChanged
    // from running before the sheet is set up, and the earlier blocked state is put back rather
    // than forced off.
    const bool blocked = m_pTabs->blockSignals(true);
    m_pTabs->addTab(page->Caption());
    m_pTabs->blockSignals(blocked);
}

void CMyProperty::OnInitDialog()
{
    if (LogoKoreanUi()) {
        m_btnOK->setText(QStringLiteral("확인"));
        m_btnCancel->setText(QStringLiteral("취소"));
    }
    if (m_Pages.empty())
        return;
    // Signals are blocked while the start tab is chosen, so the start page is shown and set up
    // here directly and no page is asked to leave.
    m_nActive = -1;
    // An out-of-range start page is clamped: selectPage 9 with five pages opens page 4, and -1
    // opens page 0.
    const int start = std::clamp(m_nStartPage, 0, GetPageCount() - 1);
    const bool blocked = m_pTabs->blockSignals(true);
    m_pTabs->setCurrentIndex(start);
    m_pTabs->blockSignals(blocked);
    m_pStack->setCurrentIndex(start);
    m_nActive = start;
    CLogoPage* page = m_Pages.at(size_t(start));
    page->InitOnce();
    page->OnSetActive();
}

bool CMyProperty::SetActivePage(int i)
{
    if (i < 0 || i >= GetPageCount())
        return false;
    if (i == m_nActive)
        return true;
    // setCurrentIndex runs OnTabChanged at once; if the active page refuses to leave, OnTabChanged
    // puts the tab back and m_nActive stays, so the comparison gives false.
    m_pTabs->setCurrentIndex(i);
    return m_nActive == i;
}

void CMyProperty::OnTabChanged(int index)
{
    // m_bSwitching stops the currentChanged caused by putting the tab back from starting a second
    // switch inside the first.
    if (m_bSwitching || index == m_nActive || index < 0)
        return;
    m_bSwitching = true;
    // Before the first page is shown no page is active, so there is nothing to leave.
    if (CLogoPage* old = GetActivePage()) {
        if (!old->OnKillActive()) {
            m_pTabs->setCurrentIndex(m_nActive);
            m_bSwitching = false;
            return;
        }
    }
    // m_nActive moves only after the old page has agreed to leave.
    m_nActive = index;
    m_pStack->setCurrentIndex(index);
    CLogoPage* page = m_Pages.at(size_t(index));
    page->InitOnce();
    page->OnSetActive();
    m_bSwitching = false;
}

void CMyProperty::accept()
{
    // A page that refuses its values keeps the sheet open.
    if (CLogoPage* page = GetActivePage())
        if (!page->OnKillActive())
            return;
    // Pages never shown were never set up, so they get no OnOK.
    for (CLogoPage* page : m_Pages)
        if (page->IsInitialised())
            page->OnOK();
    CTavroDialog::accept();
}

// --- Shared by the list pages ----------------------------------------------

bool LogoKoreanUi()
{
    return systemLangId() == LANGID_KOREAN;
}

void SetupLogoColumns(CListCtrlS& list, int checkWidth)
{
    // Example: a list 400 wide with a 20-pixel check column gives the name 400-20-50-86-5 = 239
    // pixels, and at least 60 when the list is narrow; Stretch mode then resizes it.
    const int w = list.width();
    list.InsertColumn(0, QStringLiteral(" "), Qt::AlignHCenter, checkWidth);
    list.InsertColumn(1, QStringLiteral("   No."), Qt::AlignHCenter, 50);
    list.InsertColumn(2, QStringLiteral("Name"), Qt::AlignLeft, std::max(w - checkWidth - 50 - 86 - 5, 60));
    list.InsertColumn(3, QStringLiteral("Size"), Qt::AlignRight, 86);
    // The name takes what the other columns leave.
    list.header()->setSectionResizeMode(2, QHeaderView::Stretch);
}

bool InitLogoListTexts(QString* count, QString* size)
{
    // Without an application object the zero texts are still set, but nothing is marked as loaded.
    if (g_pApp && g_pApp->m_bLogoLoaded) {
        *count = g_LogoList.m_strCountText;
        *size = g_LogoList.m_strSizeText;
        return false;
    }
    *count = LogoCountText(0);
    *size = LogoEmptySizeText(g_nNvCapacityKB);
    g_LogoList.m_strCountText = *count;
    g_LogoList.m_strSizeText = *size;
    g_nTotalImageBytes = 0;
    if (g_pApp)
        g_pApp->m_bLogoLoaded = TRUE;
    return true;
}

int UsedKilobytes(const QString& sizeText)
{
    const QString t = sizeText.trimmed();
    qsizetype n = 0;
    // Only the leading digits count, and at most nine are read so the value fits an int; "130 KB"
    // gives 130, and a text that starts without a digit gives 0.
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return n ? t.left(std::min<qsizetype>(n, 9)).toInt() : 0;
}

bool ShowCapacityNotice(int model, const QString& sizeText)
{
    // Only the one model is checked; exactly 128 passes, 129 shows the notice.
    if (model != MODEL_TAVRO63 || UsedKilobytes(sizeText) <= 128)
        return false;
    TavroMessageBox(QStringLiteral("TAVRO63/65 NV graphic memory size is 128Kbytes."), MB_OK, QStringLiteral("Notice"));
    return true;
}

QString LogoPrinterName(int model)
{
    return model == MODEL_TAVRO61 ? QStringLiteral("TAVRO61") : QStringLiteral("TAVRO");
}

BOOL CheckLogoPrinter(CLogoLink& link, QWidget* parent)
{
    if (!link.Write(CMD_PRINTER_CHECK)) {
        ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, parent);
        return FALSE;
    }
    return TRUE;
}

void SetupThresholdControls(QWidget* page, QSlider* slider, QLineEdit* edit, const std::function<void()>& onMove,
                            const std::function<void()>& onEdit)
{
    // The validator admits up to four digits, so values up to 9999 reach ThresholdFromEdit, which
    // falls back to 128 above 255.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    QObject::connect(slider, &QSlider::sliderMoved, page, [onMove](int) { onMove(); });
    // actionTriggered arrives before the slider's value changes, so onMove is deferred to the
    // event loop to read the new value.
    QObject::connect(slider, &QSlider::actionTriggered, page,
                     [page, onMove](int) { QTimer::singleShot(0, page, [onMove] { onMove(); }); });
    QObject::connect(edit, &QLineEdit::textEdited, page, [onEdit] { onEdit(); });
}

void ThresholdFromSlider(const QSlider* slider, QLineEdit* edit, int* threshold)
{
    *threshold = slider->value();
    edit->setText(QString::number(*threshold));
}

void ThresholdFromEdit(const QLineEdit* edit, QSlider* slider, int* threshold)
{
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    // An empty edit fails toInt and also gives 128; the slider is moved only for a valid value.
    if (ok && v >= 0 && v <= 255) {
        *threshold = v;
        slider->setValue(v);
    } else {
        *threshold = 128;
    }
}

int PublishedThreshold(QSlider* slider)
{
    if (g_nThreshold < 0 || g_nThreshold > 255)
        return 128;
    slider->setValue(g_nThreshold);
    return g_nThreshold;
}
