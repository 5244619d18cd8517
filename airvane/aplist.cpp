/*
 * Fills and sorts the table widget that lists access points. A row is appended with one item per
 * cell and scrolled into view. Sorting takes every item out of the table, reorders whole rows by
 * one column's text and puts them back. A header click flips a caller-held direction flag before
 * sorting.
 */
#include "aplist.h"

#include "airvanedialog.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

QString ApSignalMarks(int marks)
{
    // Out-of-range counts are pinned, so 0 shows one mark and 5 shows three.
    marks = std::clamp(marks, 1, 3);
    // The Korean marks are U+25CB, white circles.
    return CAirvaneDialog::IsKorean() ? QString(marks, QChar(0x25CB)) : QString(marks, QLatin1Char('O'));
}

void SetUpApList(QTableWidget* list, const QStringList& headers)
{
    list->setHorizontalHeaderLabels(headers);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setSectionsClickable(true);
    list->horizontalHeader()->setHighlightSections(false);
}

QString ApCellText(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    // Cells never set, such as those past the end of a short row, read as empty.
    return item ? item->text() : QString();
}

void AddApRow(QTableWidget* list, const QStringList& cells)
{
    // The new row's index is the old row count, so rows always go at the bottom.
    const int row = list->rowCount();
    list->insertRow(row);
    for (int c = 0; c < cells.size(); ++c)
        list->setItem(row, c, new QTableWidgetItem(cells[c]));
    list->scrollToItem(list->item(row, 0));
}

void SortApList(QTableWidget* list, int column, bool ascending)
{
    const int rows = list->rowCount();
    const int columns = list->columnCount();
    std::vector<QList<QTableWidgetItem*>> taken(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            taken[size_t(r)].append(list->takeItem(r, c));
    auto key = [column](const QList<QTableWidgetItem*>& row) {
        const QTableWidgetItem* item = row.value(column);
        // Rows without an item in that column get an empty key, so they come first when ascending.
        // For example, "alpha" sorts before "B", because "b" follows it.
        return item ? item->text().toLower().toUtf8() : QByteArray();
    };
    std::stable_sort(taken.begin(), taken.end(), [&](const auto& a, const auto& b) {
        // Descending swaps the arguments instead of negating, keeping a strict ordering so
        // stable_sort keeps ties in order.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            list->setItem(r, c, taken[size_t(r)].value(c));
}

void ToggleSortApList(QTableWidget* list, int column, bool* ascending)
{
    *ascending = !*ascending;
    SortApList(list, column, *ascending);
}
