/*
 * The "Select Image" page keeps a check-box, multi-select list in step with the shared logo list
 * and with the globals g_nImageCount, g_nSelImage and g_nTotalImageBytes. Adding files and
 * reloading the stored list go through the page's CProcess member. Each handler then refreshes the
 * rows and the count and size texts. Before any step that can reorder or drop rows (opening files,
 * sorting, removing, leaving the page), the handlers save the auto-center check marks so each mark
 * stays with its picture.
 */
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned LOGO_MB_ICONQUESTION = 0x20;
}

CPage1Selection::CPage1Selection() : CLogoListPage(IDD_PAGE1_SELECTION, QStringLiteral("Select Image"), 0)
{
    // The conversion options of this run of the logo tool; a port name left
    // at "FILE" keeps the commands writing into files.
    ResetLogoOptions(g_Ports.m_nModel);
    g_bLogoToFile = PortKindOf(g_Ports.m_strPort) == PORT_FILE ? TRUE : FALSE;

    CreateList(IDC_BITMAP_LIST_LABEL);
    // The row check boxes hold the auto-center marks, and multi-selection lets Remove act on
    // several rows in one click.
    m_pList->SetCheckBoxes(true);
    m_pList->SetMultiSelect(true);
    m_btnOpen = SetControlId(new QPushButton(QStringLiteral("&Open File..."), this), IDC_OPEN_FILE);
    m_btnRemove = SetControlId(new QPushButton(QStringLiteral("Re&move"), this), IDC_REMOVE);
    m_btnReset = SetControlId(new QPushButton(QStringLiteral("&Reset"), this), IDC_RESET_LIST);
    m_btnOpen->setDefault(true);
    // Column 2 of the count and size grid takes the spare width, so the texts stay at the left.
    QGridLayout* texts = CreateCountAndSize();
    texts->setColumnStretch(2, 1);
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

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pListLabel);
    top->addLayout(listRow, 1);
    top->addLayout(texts);
    top->addWidget(m_pCenterGroup);

    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_btnReset, &QPushButton::clicked, this, [this] { OnReset(); });
}

CPage1Selection::~CPage1Selection() = default;

void CPage1Selection::OnInitDialog()
{
    // InitList's result picks the starting byte total: false takes the total of the pictures
    // already stored, and true starts from zero.
    if (!InitList(17, QStringLiteral("이미지 목록(&B)")))
        m_Process.m_nTotalBytes = g_nTotalImageBytes;
    else
        m_Process.m_nTotalBytes = 0;
    // -1 means no picture is selected; the preview page draws nothing while it is negative.
    g_nSelImage = -1;
    UpdateData(FALSE);

    if (LogoKoreanUi()) {
        m_btnOpen->setText(QStringLiteral("파일 열기(&O)..."));
        m_btnRemove->setText(QStringLiteral("삭제(&M)"));
        m_btnReset->setText(QStringLiteral("초기화(&R)"));
    }
    ShowCapacityNotice(g_Ports.m_nModel, m_strSize);
}

BOOL CPage1Selection::OnSetActive()
{
    // The rows are counted again before they are shown, so the list matches the shared list each
    // time the page comes into view.
    m_Process.CountRows();
    ShowRows();
    UpdateData(FALSE);
    MarkActive();
    return CLogoListPage::OnSetActive();
}

BOOL CPage1Selection::OnKillActive()
{
    MarkActive();
    SaveAutoCenterFlags(*m_pList);
    return CLogoListPage::OnKillActive();
}

void CPage1Selection::OnColumnClickList(int column)
{
    // The check marks set since the page was shown go with their pictures.
    SaveAutoCenterFlags(*m_pList);
    CLogoListPage::OnColumnClickList(column);
}

void CPage1Selection::OnOpenFile()
{
    SaveAutoCenterFlags(*m_pList);
    // AddFiles runs after this; when it returns false the rows, the texts and the capacity notice
    // are left as they were.
    m_Process.AdoptRefusedNumbers();
    if (!m_Process.AddFiles())
        return;
    ShowRows();
    ShowCapacityNotice(g_Ports.m_nModel, m_strSize);
    UpdateData(FALSE);
}

void CPage1Selection::OnRemove()
{
    // An empty selection gets a warning and no confirmation question.
    const std::vector<int> rows = m_pList->SelectedRows();
    if (rows.empty()) {
        ShowMsg(MSG_NO_IMAGE_SELECTED, MB_ICONWARNING, this);
        return;
    }
    if (TavroMessageBox(QStringLiteral("Remove selected file?"), MB_YESNO | LOGO_MB_ICONQUESTION) != IDYES)
        return;
    // Rows go from the back of the vector to the front. When SelectedRows lists them in rising
    // order, deleting one does not shift the rows still to go. Example: for rows 1 and 3, row 3 is
    // deleted first and row 1 is still row 1. Each row's image number is read from column 1 before
    // the row is deleted; text that is not a number reads as 0.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int number = m_pList->GetItemText(*it, 1).trimmed().toInt();
        m_Process.RemoveImage(number);
        m_pList->DeleteItem(*it);
        g_nImageCount -= 1;
    }
    // The flags follow their pictures to their new rows.
    SaveAutoCenterFlags(*m_pList);
    // The count and size texts are copied from the shared list rather than worked out here.
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    UpdateData(FALSE);
    g_nSelImage = -1;
}

void CPage1Selection::OnReset()
{
    if (ShowMsg(MSG_CONFIRM_RESET_LIST, MB_YESNO | LOGO_MB_ICONQUESTION, this) != IDYES)
        return;
    // Reset clears the rows and the shared list. It then reloads the stored pictures through
    // m_Process and rebuilds the rows sorted on column 0, so only what the reload lists comes
    // back.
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
    // When the reload listed nothing, the empty texts and a zero byte total are set again, so an
    // empty reload still ends empty.
    if (g_nImageCount == 0) {
        g_LogoList.m_strCountText = LogoCountText(0);
        g_LogoList.m_strSizeText = LogoEmptySizeText(g_nNvCapacityKB);
        m_Process.m_nTotalBytes = 0;
    }
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
    UpdateData(FALSE);
}
