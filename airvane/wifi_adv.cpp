/*
 * Builds a fixed 300 by 150 picture-styled dialog with a four-entry list and an OK button. It
 * writes the picked index straight into the AutoSocketOffChoice it was given, so the last pick is
 * kept however the dialog is closed. OnInitDialog fills the list with its signals blocked, then
 * builds the look, and OnEraseBkgnd paints that look over the base background.
 */
#include "wifi_adv.h"

#include "moltalooks.h"
#include "stylebutton.h"

#include <QComboBox>
#include <QLabel>

AutoSocketOffChoice g_dlgAutoSocketOff;

// The index of each text is the value stored in m_nSelect.
const char* const WiFi_AdV::kEntries[4] = {"Don`t Use(Default)", "5 Sec", "15 Sec", "30 Sec"};

WiFi_AdV::WiFi_AdV(AutoSocketOffChoice& choice, QWidget* parent) : StyleDialog(kTemplateId, parent), m_choice(choice)
{
    setFixedSize(300, 150);
    // The label is an anchor for its picture and is never shown.
    m_label = WithId(new QLabel(QStringLiteral("Auto Socket Off"), this), IDC_LABEL_AUTO_SOCKET_OFF);
    // The hidden label's geometry is what AddLabelLayers is given to place its picture.
    m_label->setGeometry(32, 34, 120, 14);
    m_label->hide();
    m_combo = WithId(new QComboBox(this), IDC_AUTO_SOCKET_OFF);
    m_combo->setGeometry(32, 54, 236, 26);
    m_combo->setAccessibleName(QStringLiteral("Auto Socket Off"));
    m_btnOk = WithId(new StyleButton(QString::fromUtf8("확인"), this), IDOK);
    m_btnOk->setGeometry(90, 98, 120, 32);
    m_btnOk->setDefault(true);

    // Any index change, by the user or by code, is written to the choice at once.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeAutoSocketOff(); });
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void WiFi_AdV::OnInitDialog()
{
    StyleDialog::OnInitDialog();
    {
        // Without the blocker, clear() would write -1 and the first addItem would write 0 into the
        // choice before the stored index is restored.
        const QSignalBlocker quiet(m_combo);
        m_combo->clear();
        for (const char* e : kEntries)
            m_combo->addItem(QString::fromLatin1(e));
        const int sel = m_choice.m_nSelect;
        // An out-of-range stored value, such as 7, shows entry 0, but the choice keeps 7 until the
        // user picks an entry.
        m_combo->setCurrentIndex(sel >= 0 && sel <= 3 ? sel : 0);
    }
    BuildLook();
}

void WiFi_AdV::OnSelChangeAutoSocketOff()
{
    m_choice.m_nSelect = m_combo->currentIndex();
}

void WiFi_AdV::BuildLook()
{
    QRect client;
    GetClientArea(&client);
    // The look starts from a fresh Style before the layers are added.
    m_look = Style();
    AddBackgroundLayers(&m_look, client);
    AddLabelLayers(&m_look, client, {{m_label, PNG_AUTO_SOCKET_OFF}});
    SetButtonLook(m_btnOk, PNG_BUTTON_OK);
}

bool WiFi_AdV::OnEraseBkgnd(QImage* dc)
{
    StyleDialog::OnEraseBkgnd(dc);
    QRect paint;
    GetPaintRect(&paint);
    // QRect right and bottom are inclusive, so a paint rect from 0 to 299 is passed as the end
    // coordinate 300.
    m_look.Paint(dc, paint.left(), paint.top(), paint.right() + 1, paint.bottom() + 1);
    return true;
}
