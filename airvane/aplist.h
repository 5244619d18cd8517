// The access-point list that the station dialogs fill from a scan: rows
// added at the bottom and scrolled into view, the signal marks, and the
// sort by a column's text.
#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;

// The signal marks for a count of 1 to 3 in the dialog's language: "OOO",
// "OO", "O", or white circles on Korean systems.
QString ApSignalMarks(int marks);

// Sets up an empty list: the column headers, no row headers, rows of 20
// pixels, one whole row selectable, nothing editable, headers that can be
// clicked (to sort).
void SetUpApList(QTableWidget* list, const QStringList& headers);

// The text of a cell, empty where the cell has no item.
QString ApCellText(const QTableWidget* list, int row, int column);

// Appends a row of texts and scrolls it into view.
void AddApRow(QTableWidget* list, const QStringList& cells);

// Sorts the rows by the texts of a column, compared in lower case byte by
// byte (UTF-8); equal texts keep their order.
void SortApList(QTableWidget* list, int column, bool ascending);
// A click on a column header: flips the direction, then sorts.
void ToggleSortApList(QTableWidget* list, int column, bool* ascending);
