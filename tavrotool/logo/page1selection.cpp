#include "page1selection.h"

#include "listctrls.h"
#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned LOGO_MB_ICONQUESTION = 0x20;
}

CPage1Selection::CPage1Selection() : CLogoPage(IDD_PAGE1_SELECTION, QStringLiteral("Select Image"))
{
    // The conversion options of this run of the logo tool; a port name left
    // at "FILE" keeps the commands writing into files.
    ResetLogoOptions(g_Ports.m_nModel);
    g_bLogoToFile = PortKindOf(g_Ports.m_strPort) == PORT_FILE ? TRUE : FALSE;

    m_pListLabel = SetControlId(new QLabel(QStringLiteral("&Bitmap List"), this), IDC_BITMAP_LIST_LABEL);
    m_pList = SetControlId(new CListCtrlS(this), IDC_IMAGE_LIST);
    m_pList->SetCheckBoxes(true);
    m_pList->SetMultiSelect(true);
    m_pListLabel->setBuddy(m_pList);
    m_btnOpen = SetControlId(new QPushButton(QStringLiteral("&Open File..."), this), IDC_OPEN_FILE);
    m_btnRemove = SetControlId(new QPushButton(QStringLiteral("Re&move"), this), IDC_REMOVE);
    m_btnReset = SetControlId(new QPushButton(QStringLiteral("&Reset"), this), IDC_RESET_LIST);
    m_btnOpen->setDefault(true);
    m_pCountLabel = SetControlId(new QLabel(QStringLiteral("Number of Image Files"), this), IDC_IMAGE_COUNT_LABEL);
    m_edCount = SetControlId(new QLineEdit(this), IDC_IMAGE_COUNT);
    m_pSizeLabel = SetControlId(new QLabel(QStringLiteral("Total Image File Size"), this), IDC_IMAGE_SIZE_LABEL);
    m_edSize = SetControlId(new QLineEdit(this), IDC_IMAGE_TOTAL_SIZE);
    for (QLineEdit* e : {m_edCount, m_edSize}) {
        e->setReadOnly(true);
        e->setMinimumWidth(140);
    }
    m_pCenterGroup = new QGroupBox(QStringLiteral("Auto Center Align Check"), this);
    auto* centerText = new QLabel(QStringLiteral(" Check the item for automatic center align image."), m_pCenterGroup);
    centerText->setWordWrap(true);
    auto* groupLayout = new QVBoxLayout(m_pCenterGroup);
    groupLayout->addWidget(centerText);

    auto* buttons = new QVBoxLayout();
    for (QPushButton* b : {m_btnOpen, m_btnRemove, m_btnReset}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* listRow = new QHBoxLayout();
    listRow->addWidget(m_pList, 1);
    listRow->addLayout(buttons);

    auto* texts = new QGridLayout();
    texts->addWidget(m_pCountLabel, 0, 0);
    texts->addWidget(m_edCount, 0, 1);
    texts->addWidget(m_pSizeLabel, 1, 0);
    texts->addWidget(m_edSize, 1, 1);
    texts->setColumnStretch(2, 1);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pListLabel);
    top->addLayout(listRow, 1);
    top->addLayout(texts);
    top->addWidget(m_pCenterGroup);

    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_btnReset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChangedList(); });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClickList(c); });
}

CPage1Selection::~CPage1Selection() = default;

BOOL CPage1Selection::DoDataExchange(BOOL save)
{
    if (!save) {
        m_edCount->setText(m_strCount);
        m_edSize->setText(m_strSize);
    }
    return TRUE;
}

void CPage1Selection::OnInitDialog()
{
    SetupLogoColumns(*m_pList, 17);
    if (!InitLogoListTexts(&m_strCount, &m_strSize))
        m_Process.m_nTotalBytes = g_nTotalImageBytes;
    else
        m_Process.m_nTotalBytes = 0;
    m_bSortAscending = FALSE;
    m_nSortColumn = 0;
    g_nSelImage = -1;
    UpdateData(FALSE);

    if (LogoKoreanUi()) {
        m_pListLabel->setText(QStringLiteral("이미지 목록(&B)"));
        m_btnOpen->setText(QStringLiteral("파일 열기(&O)..."));
        m_btnRemove->setText(QStringLiteral("삭제(&M)"));
        m_btnReset->setText(QStringLiteral("초기화(&R)"));
        m_pCountLabel->setText(QStringLiteral("이미지 파일 갯수"));
        m_pSizeLabel->setText(QStringLiteral("전체 이미지 파일 크기"));
    }
    ShowCapacityNotice(g_Ports.m_nModel, m_strSize);
}

void CPage1Selection::RebuildRows()
{
    LoadLogoRows(*m_pList);
}

void CPage1Selection::RestoreSelection()
{
    if (g_nSelImage != -1)
        m_pList->SelectRow(ListRowOfLogo(*m_pList, g_nSelImage));
}

BOOL CPage1Selection::OnSetActive()
{
    RebuildRows();
    m_Process.CountRows();
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    m_pList->SortColumn(0, TRUE);
    RestoreSelection();
    UpdateData(FALSE);
    g_nActivePage = 0;
    return CLogoPage::OnSetActive();
}

BOOL CPage1Selection::OnKillActive()
{
    g_nActivePage = 0;
    SaveAutoCenterFlags(*m_pList);
    return CLogoPage::OnKillActive();
}

void CPage1Selection::OnItemChangedList()
{
    const int row = m_pList->FocusedRow();
    if (m_pList->SelectedRows().empty() || row < 0)
        return;
    if (g_nActivePage != 0 && g_nSelImage != -1)
        return;
    g_nSelImage = LogoListRowOf(*m_pList, row);
}

void CPage1Selection::OnColumnClickList(int column)
{
    // The check marks set since the page was shown go with their pictures.
    SaveAutoCenterFlags(*m_pList);
    RebuildRows();
    g_nSelImage = -1;
    if (column == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_nSortColumn = column;
    m_pList->SortColumn(column, m_bSortAscending);
}

void CPage1Selection::OnOpenFile()
{
    SaveAutoCenterFlags(*m_pList);
    m_Process.AdoptRefusedNumbers();
    if (!m_Process.AddFiles())
        return;
    RebuildRows();
    m_pList->SortColumn(0, TRUE);
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    ShowCapacityNotice(g_Ports.m_nModel, m_strSize);
    RestoreSelection();
    UpdateData(FALSE);
}

void CPage1Selection::OnRemove()
{
    const std::vector<int> rows = m_pList->SelectedRows();
    if (rows.empty()) {
        ShowMsg(MSG_NO_IMAGE_SELECTED, MB_ICONWARNING, this);
        return;
    }
    if (TavroMessageBox(QStringLiteral("Remove selected file?"), MB_YESNO | LOGO_MB_ICONQUESTION) != IDYES)
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int number = m_pList->GetItemText(*it, 1).trimmed().toInt();
        m_Process.RemoveImage(number);
        m_pList->DeleteItem(*it);
        g_nImageCount -= 1;
    }
    // The flags follow their pictures to their new rows.
    SaveAutoCenterFlags(*m_pList);
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    UpdateData(FALSE);
    g_nSelImage = -1;
}

void CPage1Selection::OnReset()
{
    if (ShowMsg(MSG_CONFIRM_RESET_LIST, MB_YESNO | LOGO_MB_ICONQUESTION, this) != IDYES)
        return;
    m_pList->DeleteAllItems();
    g_LogoList.ClearRows();
    m_strCount = LogoCountText(0);
    m_strSize = LogoEmptySizeText(g_nNvCapacityKB);
    // Until a stored picture is listed again the list is empty.
    g_LogoList.m_strCountText = m_strCount;
    g_LogoList.m_strSizeText = m_strSize;
    g_nTotalImageBytes = 0;
    g_nSelImage = -1;
    m_Process.Reset();
    g_nImageCount = 0;
    m_Process.ReloadStoredList();
    RebuildRows();
    m_pList->SortColumn(0, TRUE);
    if (g_nImageCount == 0) {
        g_LogoList.m_strCountText = LogoCountText(0);
        g_LogoList.m_strSizeText = LogoEmptySizeText(g_nNvCapacityKB);
        m_Process.m_nTotalBytes = 0;
    }
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    UpdateData(FALSE);
}
