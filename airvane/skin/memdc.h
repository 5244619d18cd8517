// MemDC: an off-screen picture of one area of a target picture. Drawing
// goes into it in the target's coordinates; when it is destroyed the area
// is copied back to the target in one piece, so layered drawing never shows
// half done.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class MemDC {
public:
    // area: left, top, width and height in the target's coordinates;
    // copyBackground: start from what the target shows there.
    MemDC(QImage* target, const QRect& area, bool copyBackground = true);
    ~MemDC();
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;

    // The off-screen picture; its (0, 0) is the area's top-left corner.
    QImage& Image() { return m_image; }
    const QRect& Area() const { return m_area; }
    // A copy of the picture painted so far, owned by the caller.
    QImage CreateGdiplusBitmap() const { return m_image.copy(); }

private:
    QImage* m_target;
    QRect m_area;
    QImage m_image;
};
