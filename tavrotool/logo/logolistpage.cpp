/*
 * Builds the list, its label and the count and size controls shared by the list pages, and keeps
 * them in step with g_LogoList and g_nSelImage. A page calls CreateList and CreateCountAndSize
 * while it lays itself out, InitList once when it is set up, and ShowRows each time it is shown.
 * DoDataExchange then puts the copied count and size texts into the read-only edits. Selection
 * changes and header clicks reach OnItemChangedList and OnColumnClickList through the connections
 * CreateList makes.
 */
#include "logolistpage.h"

#include "listctrls.h"
#include "logolist.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

CLogoListPage::CLogoListPage(int idd, const QString& caption, int pageIndex)
    : CLogoPage(idd, caption), m_nPageIndex(pageIndex)
{
}

void CLogoListPage::CreateList(int labelId)
{
    m_pListLabel = SetControlId(new QLabel(QStringLiteral("&Bitmap List"), this), labelId);
    m_pList = SetControlId(new CListCtrlS(this), IDC_IMAGE_LIST);
    // The buddy lets the label's & mnemonic move focus to the list.
    m_pListLabel->setBuddy(m_pList);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChangedList(); });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClickList(c); });
}

QGridLayout* CLogoListPage::CreateCountAndSize()
{
    m_pCountLabel = SetControlId(new QLabel(QStringLiteral("Number of Image Files"), this), IDC_IMAGE_COUNT_LABEL);
    m_edCount = SetControlId(new QLineEdit(this), IDC_IMAGE_COUNT);
    m_pSizeLabel = SetControlId(new QLabel(QStringLiteral("Total Image File Size"), this), IDC_IMAGE_SIZE_LABEL);
    m_edSize = SetControlId(new QLineEdit(this), IDC_IMAGE_TOTAL_SIZE);
    for (QLineEdit* e : {m_edCount, m_edSize}) {
        e->setReadOnly(true);
        e->setMinimumWidth(140);
    }
    auto* texts = new QGridLayout();
    texts->addWidget(m_pCountLabel, 0, 0);
    texts->addWidget(m_edCount, 0, 1);
    texts->addWidget(m_pSizeLabel, 1, 0);
    texts->addWidget(m_edSize, 1, 1);
    return texts;
}

bool CLogoListPage::InitList(int checkWidth, const QString& koreanListLabel)
{
    SetupLogoColumns(*m_pList, checkWidth);
    const bool zero = InitLogoListTexts(&m_strCount, &m_strSize);
    // The sort state starts descending on column 0, so a first click on column 0 sorts ascending
    // and a first click on any other column sorts descending.
    m_bSortAscending = FALSE;
    m_nSortColumn = 0;
    if (LogoKoreanUi()) {
        m_pListLabel->setText(koreanListLabel);
        m_pCountLabel->setText(QStringLiteral("이미지 파일 갯수"));
        m_pSizeLabel->setText(QStringLiteral("전체 이미지 파일 크기"));
    }
    return zero;
}

BOOL CLogoListPage::DoDataExchange(BOOL save)
{
    // Only the way into the edits is done: they are read-only, so saving has nothing to read back.
    if (!save) {
        m_edCount->setText(m_strCount);
        m_edSize->setText(m_strSize);
    }
    return TRUE;
}

void CLogoListPage::RebuildRows()
{
    LoadLogoRows(*m_pList);
}

void CLogoListPage::RestoreSelection()
{
    if (g_nSelImage != -1)
        m_pList->SelectRow(ListRowOfLogo(*m_pList, g_nSelImage));
}

void CLogoListPage::ShowRows()
{
    RebuildRows();
    m_pList->SortColumn(0, TRUE);
    RestoreSelection();
    m_strCount = g_LogoList.m_strCountText;
    m_strSize = g_LogoList.m_strSizeText;
}

void CLogoListPage::MarkActive()
{
    g_nActivePage = m_nPageIndex;
}

void CLogoListPage::OnItemChangedList()
{
    const int row = m_pList->FocusedRow();
    if (m_pList->SelectedRows().empty() || row < 0)
        return;
    // Once a picture is selected, selection changes in a page that is not the active one leave
    // g_nSelImage alone.
    if (g_nActivePage != m_nPageIndex && g_nSelImage != -1)
        return;
    g_nSelImage = LogoListRowOf(*m_pList, row);
}

void CLogoListPage::OnColumnClickList(int column)
{
    RebuildRows();
    // Rebuilding drops the selection, so the remembered picture is cleared as well.
    g_nSelImage = -1;
    // Example: sorted by column 0 descending, a click on 0 turns it ascending; a click on 3 then
    // sorts column 3 ascending, and a second click on 3 sorts it descending.
    if (column == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_nSortColumn = column;
    m_pList->SortColumn(column, m_bSortAscending);
}
