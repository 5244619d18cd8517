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

// Appends a row of texts and scrolls it into view.
void AddApRow(QTableWidget* list, const QStringList& cells);

// Sorts the rows by the texts of a column, compared in lower case byte by
// byte (UTF-8); equal texts keep their order.
void SortApList(QTableWidget* list, int column, bool ascending);
