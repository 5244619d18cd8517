#include "tavrodialog.h"

CTavroDialog::CTavroDialog(QWidget* parent) : QDialog(parent)
{
    // The dialogs have no context help.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CTavroDialog::setVisible(bool visible)
{
    if (visible && !isVisible())
        OnInitDialog();
    QDialog::setVisible(visible);
}
