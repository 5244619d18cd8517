#include "ipaddressctrl.h"

#include "langid.h"
#include "msgbox.h"

#include <QMetaObject>
#include <QStringList>
#include <QValidator>

// Accepts what can still become an address: up to four dot-separated
// numbers of at most three digits. A number above 255 becomes 255; the first
// such number of a change is kept for the message.
class CIpAddressValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4)
            return Invalid;
        bool clamped = false;
        for (QString& p : parts) {
            if (p.size() > 3)
                return Invalid;
            for (QChar c : p)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return Invalid;
            if (!p.isEmpty() && p.toInt() > 255) {
                if (m_refused.isEmpty())
                    m_refused = p;
                p = QStringLiteral("255");
                clamped = true;
            }
        }
        if (clamped)
            input = parts.join(QLatin1Char('.'));
        return parts.size() == 4 ? Acceptable : Intermediate;
    }

    // The number refused since the last call, empty when none.
    QString TakeRefused() const
    {
        QString r;
        r.swap(m_refused);
        return r;
    }

private:
    mutable QString m_refused; // set by validate, taken by the control
};

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QLineEdit(parent), m_validator(new CIpAddressValidator(this))
{
    setValidator(m_validator);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 24);
    // The edit reports a user's change before the change of the text, so a
    // number clamped in a text set by the program never reaches the message.
    connect(this, &QLineEdit::textEdited, this, [this] { OnTextEdited(); });
    connect(this, &QLineEdit::textChanged, this, [this] { m_validator->TakeRefused(); });
}

void CIpAddressCtrl::OnTextEdited()
{
    const QString refused = m_validator->TakeRefused();
    if (refused.isEmpty())
        return;
    // Shown once the key press is handled, with the field already at 255.
    QMetaObject::invokeMethod(
        this,
        [this, refused] {
            TavroMessageBox(OutOfRangeMessage(refused), MB_OK | MB_ICONWARNING, window()->windowTitle(), -1, this);
        },
        Qt::QueuedConnection);
}

QString CIpAddressCtrl::OutOfRangeMessage(const QString& typed)
{
    if (systemLangId() == LANGID_KOREAN)
        return typed + QStringLiteral("은(는) 올바른 값이 아닙니다.\n0 ~ 255 사이의 숫자를 입력하십시오.");
    return typed + QStringLiteral(" is not a valid entry.\nPlease enter a number between 0 ~ 255.");
}

QString CIpAddressCtrl::Normalized(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        if (i < parts.size()) {
            const QString p = parts[i].trimmed();
            int digits = 0;
            while (digits < p.size() && digits < 3 && p[digits] >= QLatin1Char('0') && p[digits] <= QLatin1Char('9'))
                ++digits;
            value = qMin(255, p.left(digits).toInt());
        }
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}
