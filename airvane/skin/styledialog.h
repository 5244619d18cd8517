// StyleDialog: the base of the library's skinned dialogs. A borderless
// window with a fixed size whose background a derived dialog paints with
// its own look (OnEraseBkgnd); the whole window is a drag handle: a press
// of the left button on the background or on a control that does not take
// the press, followed by a drag, moves the dialog.
//
// The painted background is kept (Backdrop) so that the skinned buttons can
// draw their transparent parts over it.
#pragma once

#include "airvanedialog.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QPushButton;
class StyleButton;

class StyleDialog : public CAirvaneDialog {
public:
    StyleDialog(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return m_nTemplateId; }
    void GetClientArea(QRect* rect) const { *rect = m_rcClient; }
    void GetPaintRect(QRect* rect) const { *rect = m_rcPaint; }
    // The background as painted last (null before the first paint).
    const QImage& Backdrop() const { return m_backdrop; }

    // Enables or disables a push button together with its face.
    static void EnableWithFace(QPushButton* button, bool enable);

protected:
    // Measures the window; a derived dialog calls it first and builds its
    // look afterwards.
    void OnInitDialog() override;
    // Draws nothing itself; a derived dialog calls it and then paints its
    // look into dc.
    virtual bool OnEraseBkgnd(QImage* dc);
    // A message box with a caption of the caller's choice.
    using CAirvaneDialog::Notice;
    int Notice(const QString& text, const QString& caption);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const int m_nTemplateId;
    QRect m_rcPaint;
    QRect m_rcClient;
    QPoint m_frameOffset;
    QImage m_backdrop;
    bool m_bDragging = false;
    QPoint m_dragOffset; // pointer position relative to the window's corner
};
