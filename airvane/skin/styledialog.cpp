/*
 * Gives skinned dialogs a frameless window and a background painted off screen, kept as the
 * backdrop that buttons copy from. It also lets the left button drag the window, through the
 * window system where it allows and by following the pointer otherwise.
 */
#include "styledialog.h"

#include "msgbox.h"
#include "stylebutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

StyleDialog::StyleDialog(int templateId, QWidget* parent) : CAirvaneDialog(parent), m_nTemplateId(templateId)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StyleDialog::OnInitDialog()
{
    // A borderless window: the client area starts at the window's corner.
    m_frameOffset = QPoint(0, 0);
    // With a zero frame offset, the paint rectangle and the client rectangle cover the same area.
    m_rcPaint = QRect(QPoint(0, 0), size()).translated(m_frameOffset);
    m_rcClient = rect();
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

bool StyleDialog::OnEraseBkgnd(QImage* dc)
{
    (void)dc;
    return true;
}

int StyleDialog::Notice(const QString& text, const QString& caption)
{
    return TavroMessageBox(text, MB_OK, caption, -1, this);
}

void StyleDialog::EnableWithFace(QPushButton* button, bool enable)
{
    button->setEnabled(enable);
    if (auto* face = dynamic_cast<StyleButton*>(button))
        face->EnableButton(enable);
}

void StyleDialog::paintEvent(QPaintEvent*)
{
    QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
    // Black shows wherever a derived OnEraseBkgnd leaves pixels unpainted.
    canvas.fill(Qt::black);
    OnEraseBkgnd(&canvas);
    // Stored before the window is drawn, so buttons painted after it copy this painting.
    m_backdrop = canvas;
    QPainter p(this);
    p.drawImage(0, 0, canvas);
}

void StyleDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CAirvaneDialog::mousePressEvent(event);
        return;
    }
    // The window system moves the window where it can; elsewhere the
    // dialog follows the pointer itself.
    if (QWindow* w = windowHandle(); w && w->startSystemMove()) {
        event->accept();
        return;
    }
    m_bDragging = true;
    // A press at (300, 200) with the corner at (250, 180) gives (50, 20), and each move then keeps
    // the corner 50 pixels left of and 20 pixels above the pointer.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void StyleDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    CAirvaneDialog::mouseMoveEvent(event);
}

void StyleDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    CAirvaneDialog::mouseReleaseEvent(event);
}
