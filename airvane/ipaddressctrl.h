// CIpAddressCtrl: an edit for a dotted IPv4 address. It takes only digits
// and dots, four numbers of 0 to 255 at most, and always reads back as four
// numbers ("192.168.0.5"; an empty or missing number reads 0).
#pragma once

#include <QLineEdit>
#include <QString>

class CIpAddressCtrl : public QLineEdit {
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    // The address as four numbers.
    QString Address() const { return Normalized(text()); }
    // Shows an address; what is no address shows as the numbers it holds.
    void SetAddress(const QString& address) { setText(Normalized(address)); }

    static QString Normalized(const QString& text);
};
