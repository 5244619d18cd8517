/*
 * Gives drawing code a private copy of one area of a picture and, when destroyed, writes that copy
 * back over the same area of the target.
 */
#include "memdc.h"

#include <QPainter>

MemDC::MemDC(QImage* target, const QRect& area, bool copyBackground) : m_target(target), m_area(area)
{
    const QImage::Format format =
        target && !target->isNull() ? target->format() : QImage::Format_ARGB32_Premultiplied;
    if (copyBackground && target && !target->isNull()) {
        // Parts of the area outside the target start transparent.
        m_image = target->copy(area);
        if (m_image.format() != format)
            m_image = m_image.convertToFormat(format);
    } else {
        m_image = QImage(area.size().expandedTo(QSize(0, 0)), format);
        m_image.fill(Qt::transparent);
    }
}

MemDC::~MemDC()
{
    if (!m_target || m_target->isNull() || m_image.isNull())
        return;
    QPainter p(m_target);
    // Source mode replaces the area's pixels, alpha included, instead of blending over them; a
    // null copy (zero or negative area) was already skipped above.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(m_area.topLeft(), m_image);
}
