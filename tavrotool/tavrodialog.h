// CTavroDialog: the base of the program's dialogs. OnInitDialog runs each
// time the dialog is about to be shown (before its first paint), so a dialog
// object that is shown again starts from its members as they are then.
// Controls are named by their numeric ids; FindControl finds them by id.
#pragma once

#include <QDialog>
#include <QString>

class CTavroDialog : public QDialog {
public:
    explicit CTavroDialog(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

protected:
    virtual void OnInitDialog() {}
};

// Gives a control its numeric id as objectName and returns it.
template <class W>
W* SetControlId(W* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

// The control with the id among the children of dialog, or nullptr.
template <class W>
W* FindControl(const QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QString::number(id));
}
