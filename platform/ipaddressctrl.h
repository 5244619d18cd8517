// CIpAddressCtrl: an edit for a dotted IPv4 address. It takes only digits
// and dots, four numbers of at most three digits. A number the user makes
// larger than 255 is set to 255 in the field, and a message names the valid
// range; nothing the user typed is dropped unseen. The address reads back as
// four numbers ("192.168.0.5"; an empty or missing number reads 0).
#pragma once

#include <QLineEdit>
#include <QString>

class CIpAddressValidator;

class CIpAddressCtrl : public QLineEdit {
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    // The address as four numbers.
    QString Address() const { return Normalized(text()); }
    // Shows an address; what is no address shows as the numbers it holds.
    void SetAddress(const QString& address) { setText(Normalized(address)); }

    static QString Normalized(const QString& text);
    // The message for a typed number above 255, in the system's language.
    static QString OutOfRangeMessage(const QString& typed);

private:
    void OnTextEdited();

    CIpAddressValidator* m_validator;
};
