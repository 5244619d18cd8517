/*
 * Shared base of the two Molta dialogs: it closes the port when the dialog is destroyed, clears
 * the library-wide completion byte at start-up, paints m_look over the skinned background, and
 * makes the hidden anchor labels.
 */
#include "moltadialog.h"

#include <QLabel>

CMoltaDialog::CMoltaDialog(int templateId, QWidget* parent) : StyleDialog(templateId, parent) {}

CMoltaDialog::~CMoltaDialog()
{
    m_Port.Close();
}

void CMoltaDialog::OnInitDialog()
{
    StyleDialog::OnInitDialog();
    g_bSetComplete = 0;
}

bool CMoltaDialog::OnEraseBkgnd(QImage* dc)
{
    StyleDialog::OnEraseBkgnd(dc);
    QRect paint;
    GetPaintRect(&paint);
    // QRect's right() and bottom() are inclusive, so adding one gives the edges just past the
    // painted area.
    m_look.Paint(dc, paint.left(), paint.top(), paint.right() + 1, paint.bottom() + 1);
    return true;
}

QLabel* CMoltaDialog::AnchorLabel(int id, const char* text, int x, int y, int width, int height)
{
    auto* l = WithId(new QLabel(QString::fromLatin1(text), this), id);
    l->setGeometry(x, y, width, height);
    // Hidden, so only the picture drawn at its geometry shows.
    l->hide();
    return l;
}

void CMoltaDialog::NoticeStartUpSound()
{
    Notice(Tr("Please wait until the start-up sound is play, and then click OK button",
              "프린터의 시작음이 울린 후 확인 버튼을 누르십시오."),
           Tr("Notice", "알림"));
}
