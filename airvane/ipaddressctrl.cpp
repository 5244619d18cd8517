/*
 * Backs the dotted IPv4 edit: a validator lets typing go on only while the text can still become
 * four numbers, and a static normalizer turns any text into exactly four numbers from 0 to 255.
 */
#include "ipaddressctrl.h"

#include <QStringList>
#include <QValidator>

namespace {

// Accepts what can still become an address: up to four dot-separated
// numbers of at most three digits and at most 255.
class IpValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4)
            return Invalid;
        for (const QString& p : parts) {
            if (p.size() > 3)
                return Invalid;
            for (QChar c : p)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return Invalid;
            // An empty part passes, so "192..1" is accepted as Intermediate while typing; "256"
            // fails here.
            if (!p.isEmpty() && p.toInt() > 255)
                return Invalid;
        }
        // Four parts are Acceptable even with an empty one ("1..2.3"); fewer, as in "10.0", remain
        // Intermediate.
        return parts.size() == 4 ? Acceptable : Intermediate;
    }
};

} // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new IpValidator(this));
    // Wide enough for the widest address, with a 24-pixel margin.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 24);
    setText(QStringLiteral("0.0.0.0"));
}

QString CIpAddressCtrl::Normalized(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList out;
    // Always four numbers; parts after the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        if (i < parts.size()) {
            const QString p = parts[i].trimmed();
            int digits = 0;
            // Takes at most three leading digits after trimming: " 12a" gives 12, "1234" gives
            // 123, and "abc" gives an empty string, which reads 0.
            while (digits < p.size() && digits < 3 && p[digits] >= QLatin1Char('0') && p[digits] <= QLatin1Char('9'))
                ++digits;
            // Caps the number, so "999" becomes 255.
            value = qMin(255, p.left(digits).toInt());
        }
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}
