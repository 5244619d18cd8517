/*
 * Paints a push button from looks derived from one normal look, and at each paint picks one from
 * the disabled, pressed and hover flags. The backdrop look is painted first and the chosen look
 * after it, both into a copy of what lies behind the button in the dialog's last painted
 * background.
 */
#include "stylebutton.h"

#include "styledialog.h"

#include <QMouseEvent>
#include <QPainter>

StyleButton::StyleButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setMouseTracking(true);
    setAutoDefault(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StyleButton::SetStyles(const Style& style)
{
    m_normal = style;

    m_background = Style();
    StyleLayer backdrop(0, 0, width(), height());
    // The fill has alpha 0, so the layer draws nothing and only caches what lies behind it; it
    // takes the button's size at the time of this call.
    backdrop.AddFill(ArgbFromColorRef(0, MakeColorRef(0, 0, 0)));
    m_background.AddLayer(backdrop);

    m_pressed = style;
    m_pressed.SetPosition(1, 1);

    m_hot = style;
    m_disabled = style;
    // An empty look has no last layer to receive the effect, so hot and disabled then stay plain
    // copies of it.
    if (style.GetLastIndex() >= 0) {
        m_hot[m_hot.GetLastIndex()].AddEffect(StyleOp::MATRIX_BRIGHTEN);
        m_disabled[m_disabled.GetLastIndex()].AddEffect(StyleOp::MATRIX_GRAYSCALE);
    }
    // LOOK_NONE paints only the backdrop until the next paint event chooses a look.
    m_current = LOOK_NONE;
    update();
}

void StyleButton::SetHotStyle(const Style& style)
{
    m_hot = style;
}

StyleButton::Look StyleButton::ChooseLook() const
{
    if (m_bDisabled)
        return LOOK_DISABLED;
    if (isDown())
        return LOOK_PRESSED;
    if (m_bHover)
        return LOOK_HOT;
    return LOOK_NORMAL;
}

Style* StyleButton::LookStyle(Look look)
{
    switch (look) {
    case LOOK_NORMAL: return &m_normal;
    case LOOK_PRESSED: return &m_pressed;
    case LOOK_HOT: return &m_hot;
    case LOOK_DISABLED: return &m_disabled;
    default: return nullptr;
    }
}

void StyleButton::PaintStyles(QImage* dc)
{
    const QRect r = rect();
    // right() and bottom() are inclusive, so one is added to give the exclusive edges that Paint
    // expects.
    m_background.Paint(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    if (Style* look = LookStyle(m_current))
        look->Paint(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void StyleButton::paintEvent(QPaintEvent*)
{
    QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // What lies behind the button: the dialog's painted look.
    if (auto* dlg = dynamic_cast<StyleDialog*>(window()); dlg && !dlg->Backdrop().isNull())
        canvas = dlg->Backdrop().copy(QRect(mapTo(dlg, QPoint(0, 0)), size()));
    m_current = ChooseLook();
    PaintStyles(&canvas);
    QPainter p(this);
    p.drawImage(0, 0, canvas);
}

void StyleButton::OnMouseHover()
{
    m_bHover = 1;
    update();
}

void StyleButton::OnMouseLeave()
{
    m_bTracking = 0;
    m_bHover = 0;
    update();
}

void StyleButton::mouseMoveEvent(QMouseEvent* event)
{
    // m_bTracking makes the hover repaint happen once per entry; it is cleared when the pointer
    // leaves.
    if (!m_bTracking) {
        m_bTracking = 1;
        OnMouseHover();
    }
    QPushButton::mouseMoveEvent(event);
}

void StyleButton::enterEvent(QEnterEvent* event)
{
    if (!m_bTracking) {
        m_bTracking = 1;
        OnMouseHover();
    }
    QPushButton::enterEvent(event);
}

void StyleButton::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    QPushButton::leaveEvent(event);
}

void StyleButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

ButtonLayers::ButtonLayers(int left, int top, int right, int bottom, ARGB colour)
{
    const int w = right - left;
    const int h = bottom - top;
    m_layers[0].SetRect(left, top, w, h);
    m_layers[0].AddFill(colour);
    m_layers[1] = m_layers[0];
    // For a face at (0, 0), 100×40, the glow rectangle is 220×60 at (-60, 10), with an opaque
    // centre fading to fully transparent.
    m_layers[1].AddRadialFill(left - 60, top - 10 + h / 2, w + 120, h + 20, colour | 0xFF000000u, 0);
}
