// StyleButton: a push button that shows one of four looks (normal,
// pressed, hot, disabled) over a backdrop look instead of the style's
// button. Its caption names it but is not drawn.
//
// SetStyles derives the other looks from the normal one: pressed is the
// normal look one pixel to the right and lower, hot is it brightened,
// disabled is it in gray. The backdrop look is one transparent layer over
// the button: at its first painting it keeps what lies behind the button
// (the dialog's look), and every later painting starts from it, so the
// transparent parts of a look never show an earlier look.
//
// EnableButton only chooses the look; the dialogs enable the control itself
// beside it (StyleDialog::EnableWithFace).
#pragma once

#include "style.h"

#include <QPushButton>

class StyleButton : public QPushButton {
public:
    enum Look { LOOK_NONE, LOOK_NORMAL, LOOK_PRESSED, LOOK_HOT, LOOK_DISABLED };

    explicit StyleButton(const QString& text = QString(), QWidget* parent = nullptr);

    void SetStyles(const Style& style);
    void SetHotStyle(const Style& style);
    void EnableButton(bool enable) { m_bDisabled = !enable; }

    // The look chosen by the last painting.
    Look CurrentLook() const { return m_current; }
    bool IsHover() const { return m_bHover != 0; }

    // The look for the flags as they are now.
    Look ChooseLook() const;
    // Paints the backdrop and the current look into dc (button-sized).
    void PaintStyles(QImage* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A quick second click presses the button again.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Style* LookStyle(Look look);
    void OnMouseHover();
    void OnMouseLeave();

    int m_bDisabled = 0;
    int m_bHover = 0;
    int m_bTracking = 0;
    Style m_background;
    Look m_current = LOOK_NONE;
    Style m_normal, m_pressed, m_hot, m_disabled;
};

// The faces the dialogs build their button looks from: [0] a layer over
// the rectangle with one solid fill of the colour; [1] the same with a
// radial glow below it; [2] and [3] stay empty.
class ButtonLayers {
public:
    ButtonLayers(int left, int top, int right, int bottom, ARGB colour);
    const StyleLayer& Face() const { return m_layers[0]; }
    const StyleLayer& operator[](int i) const { return m_layers[i]; }

private:
    StyleLayer m_layers[4];
};
