/*
 * Builds looks from layers of recorded paint operations and replays them. Style::Paint opens a
 * MemDC over the area and runs each layer's Render through one painter that works in target
 * coordinates; the MemDC writes the result back when painting ends. Render clips to the layer's
 * rectangle, dispatches each StyleOp by kind, draws the border rings without the clip, then stores
 * the rectangle's pixels, which later paints copy instead of rendering again. Colour matrices are
 * 5×5 row-vector matrices shared by ApplyMatrix and the per-pixel effect.
 */
#include "style.h"

#include "memdc.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

// Starting capacities for a look's layers and a layer's operations; the vectors still grow beyond
// them.
constexpr int kReservedLayers = 5;
constexpr int kReservedOps = 10;

// ARGB and QRgb share the 0xAARRGGBB layout, so the value passes through unchanged.
QColor Colour(ARGB c)
{
    return QColor::fromRgba(QRgb(c));
}

// One channel through a row-vector colour matrix: [r g b a 1] x M.
int Channel(const float m[5][5], const float in[4], int column)
{
    // Row 4 is the constant term, added once to the weighted sum of the four inputs.
    float v = m[4][column];
    for (int i = 0; i < 4; ++i)
        v += in[i] * m[i][column];
    // Results are clamped to 0..1 before scaling: brightening a channel of 255 gives 1.1, which
    // stays 255, and 128 gives 0.05 + 1.05 × 0.502 ≈ 0.577, which rounds to 147.
    v = std::clamp(v, 0.0f, 1.0f);
    return int(std::lround(v * 255.0f));
}

void MatrixOf(int code, float m[5][5])
{
    // Starts from all zeros, so each code sets only the cells it uses.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            m[r][c] = 0;
    if (code == StyleOp::MATRIX_BRIGHTEN) {
        // Scales red, green and blue by 1.05 and adds 0.05; alpha passes through because m[3][3]
        // is 1 and m[4][3] stays 0.
        m[0][0] = m[1][1] = m[2][2] = 1.05f;
        m[3][3] = m[4][4] = 1;
        m[4][0] = m[4][1] = m[4][2] = 0.05f;
    } else if (code == StyleOp::MATRIX_GRAYSCALE) {
        // Puts the same weighted sum 0.3 R + 0.59 G + 0.11 B into all three colour columns; pure
        // red 255 gives 76.5, which rounds to 77.
        for (int c = 0; c < 3; ++c) {
            m[0][c] = 0.3f;
            m[1][c] = 0.59f;
            m[2][c] = 0.11f;
        }
        m[3][3] = m[4][4] = 1;
    } else {
        // Any other code gives the identity matrix, so colours come out unchanged.
        for (int i = 0; i < 5; ++i)
            m[i][i] = 1;
    }
}

} // namespace

ARGB ApplyMatrix(int matrixCode, ARGB colour)
{
    float m[5][5];
    MatrixOf(matrixCode, m);
    // Channels are scaled to 0..1 so that the matrix's constant row is in the same units as the
    // inputs.
    const float in[4] = {qRed(colour) / 255.0f, qGreen(colour) / 255.0f, qBlue(colour) / 255.0f,
                         qAlpha(colour) / 255.0f};
    return ARGB(qRgba(Channel(m, in, 0), Channel(m, in, 1), Channel(m, in, 2), Channel(m, in, 3)));
}

// --- Border -----------------------------------------------------------------

void Border::ClipToShape(QPainter* g, int x, int y, int width, int height) const
{
    // ReplaceClip discards any earlier clip on the painter, so each layer starts from its own
    // rectangle.
    g->setClipRect(QRect(x, y, width + 1, height + 1), Qt::ReplaceClip);
}

void Border::Draw(QPainter* g, int x, int y, int width, int height) const
{
    // Only rectangles draw; a border still at SHAPE_NONE draws nothing, whatever its width.
    if (m_nShape == SHAPE_RECT)
        DrawBevel(g, x, y, width, height, m_colour1, m_colour2, m_nWidth);
}

void Border::DrawBevel(QPainter* g, int x, int y, int width, int height, ARGB colour1, ARGB colour2, int rings)
{
    // Antialiasing is switched off so that each one-pixel fill covers whole pixels; the caller's
    // setting is restored at the end.
    const bool smooth = g->testRenderHint(QPainter::Antialiasing);
    g->setRenderHint(QPainter::Antialiasing, false);
    const QColor c1 = Colour(colour1);
    const QColor c2 = Colour(colour2);
    // Each ring moves one pixel inward on every side, and the loop stops early once the rectangle
    // is used up. For example, at (0, 0), 4×3 with one ring, the left column and top row take
    // colour 1, including the top-right and bottom-left corners, while the right column from y = 1
    // and the bottom row from x = 1 take colour 2.
    for (int i = 0; i < rings && width > 0 && height > 0; ++i) {
        const int r = x + width - 1;
        const int b = y + height - 1;
        g->fillRect(QRect(x, y, 1, b - y + 1), c1);     // left, (x, y) to (x, B)
        g->fillRect(QRect(x, y, r - x + 1, 1), c1);     // top, (x, y) to (R, y)
        g->fillRect(QRect(r, y + 1, 1, b - y), c2);     // right, (R, y + 1) to (R, B)
        g->fillRect(QRect(x + 1, b, r - x, 1), c2);     // bottom, (x + 1, B) to (R, B)
        ++x;
        ++y;
        width -= 2;
        height -= 2;
    }
    g->setRenderHint(QPainter::Antialiasing, smooth);
}

// --- StyleLayer ---------------------------------------------------------------

StyleLayer::StyleLayer()
{
    m_ops.reserve(kReservedOps);
}

StyleLayer::StyleLayer(int x, int y, int width, int height) : StyleLayer()
{
    SetRect(x, y, width, height);
}

StyleLayer::StyleLayer(const StyleLayer& o)
    : m_outer(o.m_outer), m_middle(o.m_middle), m_inner(o.m_inner), m_x(o.m_x), m_y(o.m_y),
      m_nWidth(o.m_nWidth), m_nHeight(o.m_nHeight), m_ops(o.m_ops), m_images(o.m_images)
{
    // Copying a vector need not keep its capacity, so the reserve is made again.
    m_ops.reserve(kReservedOps);
}

StyleLayer& StyleLayer::operator=(const StyleLayer& o)
{
    if (this == &o)
        return *this;
    m_outer = o.m_outer;
    m_middle = o.m_middle;
    m_inner = o.m_inner;
    m_x = o.m_x;
    m_y = o.m_y;
    m_nWidth = o.m_nWidth;
    m_nHeight = o.m_nHeight;
    m_ops = o.m_ops;
    m_images = o.m_images;
    // Assignment also drops the cache and the painting pointers, so the assigned layer renders
    // afresh at the next paint.
    m_bCached = false;
    m_cache = QImage();
    m_graphics = nullptr;
    m_target = nullptr;
    m_current = nullptr;
    return *this;
}

void StyleLayer::SetRect(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_nWidth = width;
    m_nHeight = height;
    // Setting the rectangle is what makes all three borders drawable; their widths and colours
    // stay as they were.
    m_outer.m_nShape = m_middle.m_nShape = m_inner.m_nShape = Border::SHAPE_RECT;
}

void StyleLayer::SetOuterBorder(int width, ARGB colour)
{
    m_outer.m_nWidth = width;
    // Both bevel colours are the same, so the outer rings draw flat.
    m_outer.m_colour1 = m_outer.m_colour2 = colour;
}

int StyleLayer::NewOp()
{
    // Operations are handled by index; callers take a reference only after this push_back, because
    // it can move the vector's storage.
    m_ops.push_back(StyleOp());
    return int(m_ops.size()) - 1;
}

int StyleLayer::AddFillRect(int x, int y, int width, int height, ARGB colour)
{
    const int i = NewOp();
    StyleOp& op = m_ops[size_t(i)];
    op.x = x;
    op.y = y;
    op.width = width;
    op.height = height;
    op.kind = StyleOp::SOLID_FILL;
    op.colour1 = colour;
    return i;
}

int StyleLayer::AddFill(ARGB colour)
{
    // A 0×0 rectangle is resolved to the layer's rectangle when the layer renders.
    return AddFillRect(0, 0, 0, 0, colour);
}

int StyleLayer::AddRadialFill(int x, int y, int width, int height, ARGB centre, ARGB surround)
{
    // Reuses the solid fill's setup and then changes its kind; colour1 becomes the centre and
    // colour2 the surround.
    const int i = AddFillRect(x, y, width, height, centre);
    m_ops[size_t(i)].kind = StyleOp::RADIAL_GRADIENT;
    m_ops[size_t(i)].colour2 = surround;
    return i;
}

int StyleLayer::AddImage(int resourceId, const QString& type, const QString& module)
{
    // The picture entry is appended first, so the operation's param can hold its index, which is
    // the last one in m_images.
    m_images.emplace_back(resourceId, type, module);
    const int i = NewOp();
    m_ops[size_t(i)].kind = StyleOp::PICTURE;
    m_ops[size_t(i)].param = int(m_images.size()) - 1;
    return i;
}

int StyleLayer::AddEffect(int matrixCode)
{
    const int i = NewOp();
    m_ops[size_t(i)].kind = StyleOp::COLOUR_MATRIX;
    m_ops[size_t(i)].param = matrixCode;
    return i;
}

void StyleLayer::Assign(const StyleLayer& other)
{
    // Afterwards this layer holds other's rectangle, borders, operations and pictures, and its
    // cache has been dropped by the assignment.
    m_ops.clear();
    *this = other;
}

StyleLayer StyleLayer::Combine(const StyleLayer& first, const StyleLayer& second)
{
    // Starting from a copy of first leaves the result uncached, so it renders at its next paint.
    StyleLayer out(first);
    out.Append(second);
    return out;
}

void StyleLayer::Append(const StyleLayer& other)
{
    // Picture operations keep their index: it names the appended picture
    // when this layer had none.
    m_ops.insert(m_ops.end(), other.m_ops.begin(), other.m_ops.end());
    m_images.insert(m_images.end(), other.m_images.begin(), other.m_images.end());
}

void StyleLayer::MoveTo(int x, int y)
{
    // Offsets are measured from the old origin, so operations keep their place within the layer: a
    // layer at (0, 0) with an operation at (5, 5), moved to (1, 1), puts the operation at (6, 6).
    // The cache is left as it is.
    const int dx = x - m_x;
    const int dy = y - m_y;
    m_x = x;
    m_y = y;
    for (StyleOp& op : m_ops) {
        op.x += dx;
        op.y += dy;
    }
}

void StyleLayer::Render(MemDC* target, QPainter* g)
{
    m_target = target;
    m_graphics = g;
    // The clip covers the layer's rectangle plus one pixel to the right and below; it is lifted
    // before the borders are drawn.
    m_outer.ClipToShape(g, m_x, m_y, m_nWidth, m_nHeight);
    for (StyleOp& op : m_ops) {
        // The substitution is written into the operation itself, so after the first render it
        // holds the real rectangle and later moves shift it like any other.
        if (op.width == 0 && op.height == 0) {
            op.x = m_x;
            op.y = m_y;
            op.width = m_nWidth;
            op.height = m_nHeight;
        }
        DrawOp(op);
    }
    g->setClipping(false);
    DrawBorders();

    // The cache keeps everything visible in the rectangle now, the layers
    // painted before this one included.
    const QPoint origin = target->Area().topLeft();
    // Image coordinates are target coordinates minus the MemDC area's corner: with the area at
    // (10, 10) and the layer at (12, 15), the copy starts at (2, 5).
    m_cache = target->Image().copy(m_x - origin.x(), m_y - origin.y(), m_nWidth, m_nHeight);
    m_bCached = true;
    // m_current pointed into m_ops, so it is cleared once the operations are done.
    m_current = nullptr;
}

void StyleLayer::DrawOp(StyleOp& op)
{
    // Records the operation being drawn; codes outside the four kinds draw nothing.
    m_current = &op;
    switch (op.kind) {
    case StyleOp::SOLID_FILL:
        FillShape(op);
        break;
    case StyleOp::RADIAL_GRADIENT:
        DrawRadial(op);
        break;
    case StyleOp::PICTURE:
        DrawImage(op);
        break;
    case StyleOp::COLOUR_MATRIX:
        ApplyColorMatrix(op);
        break;
    default:
        break;
    }
}

void StyleLayer::FillShape(const StyleOp& op)
{
    // Under the source-over composition that Style::Paint leaves on the painter, a fully
    // transparent colour leaves the pixels underneath unchanged.
    m_graphics->fillRect(QRect(op.x, op.y, op.width, op.height), Colour(op.colour1));
}

void StyleLayer::DrawRadial(const StyleOp& op)
{
    if (op.width <= 0 || op.height <= 0)
        return;
    // The colour runs from the centre point (whole pixels) to the edge of
    // the ellipse inscribed in the rectangle.
    const double rx = op.width / 2.0;
    const double ry = op.height / 2.0;
    const QPointF middle(op.x + rx, op.y + ry);
    // Integer division puts the focal point on a whole pixel: for x = 0 and width 5, the middle is
    // 2.5 and the centre is 2.
    const QPointF centre(op.x + op.width / 2, op.y + op.height / 2);
    QPainter* g = m_graphics;
    g->save();
    g->translate(middle);
    // After the translate and scale, the ellipse is the unit circle, so the gradient and the path
    // use radius 1; the focal point is converted to those units, giving -0.2 in the width-5
    // example.
    g->scale(rx, ry);
    const QPointF focal((centre.x() - middle.x()) / rx, (centre.y() - middle.y()) / ry);
    QRadialGradient gradient(QPointF(0, 0), 1.0, focal);
    gradient.setColorAt(0, Colour(op.colour1));
    gradient.setColorAt(1, Colour(op.colour2));
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QRectF(-1, -1, 2, 2));
    path.closeSubpath();
    g->fillPath(path, gradient);
    // restore undoes the transform, so later operations draw in target coordinates again.
    g->restore();
}

void StyleLayer::DrawImage(const StyleOp& op)
{
    if (op.param < 0 || size_t(op.param) >= m_images.size())
        return;
    StyleImage& entry = m_images[size_t(op.param)];
    // A new GResource is loaded at every render and replaces the previous one; a failed load draws
    // nothing and leaves the entry without a picture.
    entry.m_picture = std::make_unique<GResource>();
    if (!entry.m_picture->Load(entry.m_nId, entry.m_type, entry.m_module))
        return;
    const QImage& picture = *entry.m_picture->Bitmap();
    // Larger pictures shrink to the layer, each axis on its own; smaller
    // ones keep their size at the layer's top-left corner.
    const QRectF dest(m_x, m_y, std::min(m_nWidth, picture.width()), std::min(m_nHeight, picture.height()));
    m_graphics->save();
    // save and restore keep the smooth-scaling hint from reaching later operations.
    m_graphics->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_graphics->drawImage(dest, picture, QRectF(picture.rect()));
    m_graphics->restore();
}

void StyleLayer::ApplyColorMatrix(const StyleOp& op)
{
    if (op.width <= 0 || op.height <= 0)
        return;
    // The picture painted so far, from its top-left pixel, through the
    // matrix, back onto the operation's rectangle.
    QImage source = m_target->CreateGdiplusBitmap().copy(0, 0, op.width, op.height);
    // Non-premultiplied ARGB lets the matrix see the real colour values, not values already
    // multiplied by alpha.
    source = source.convertToFormat(QImage::Format_ARGB32);
    float m[5][5];
    MatrixOf(op.param, m);
    for (int y = 0; y < source.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = row[x];
            const float in[4] = {qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f, qAlpha(c) / 255.0f};
            row[x] = qRgba(Channel(m, in, 0), Channel(m, in, 1), Channel(m, in, 2), Channel(m, in, 3));
        }
    }
    // The result is blended over the rectangle with the painter's composition, not copied into it.
    m_graphics->drawImage(QRect(op.x, op.y, op.width, op.height), source);
}

void StyleLayer::DrawBorders()
{
    // Each border that has rings is drawn inside the one before it: an outer width of 2 on a 20×10
    // rectangle at (0, 0) moves the next drawn border to (2, 2), 16×6. Borders of width 0 take no
    // space.
    int x = m_x, y = m_y, w = m_nWidth, h = m_nHeight;
    for (const Border* b : {&m_outer, &m_middle, &m_inner}) {
        if (b->m_nWidth == 0)
            continue;
        b->Draw(m_graphics, x, y, w, h);
        x += b->m_nWidth;
        y += b->m_nWidth;
        w -= 2 * b->m_nWidth;
        h -= 2 * b->m_nWidth;
    }
}

// --- Style --------------------------------------------------------------------

Style::Style()
{
    m_layers.reserve(kReservedLayers);
}

int Style::AddLayer(const StyleLayer& layer)
{
    m_layers.push_back(layer);
    // The look stores its own copy, so later changes to the argument do not reach it.
    return GetLastIndex();
}

void Style::SetPosition(int x, int y)
{
    // All layers move to the same origin, and each keeps its operations' offsets relative to
    // itself.
    for (StyleLayer& layer : m_layers)
        layer.MoveTo(x, y);
}

void Style::Paint(QImage* dc, int left, int top, int right, int bottom)
{
    // Nothing is painted for a null target or for an empty or inverted area.
    if (!dc || dc->isNull() || right <= left || bottom <= top)
        return;
    MemDC mem(dc, QRect(left, top, right - left, bottom - top), true);
    {
        // The painter lives in this inner block so that it has finished with the off-screen
        // picture before mem's destructor copies that picture back to dc.
        QPainter g(&mem.Image());
        // The translation lets layers use target coordinates while drawing into the area-sized
        // off-screen picture.
        g.translate(-left, -top);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setRenderHint(QPainter::TextAntialiasing, true);
        for (StyleLayer& layer : m_layers) {
            // A cached layer replaces its rectangle with the stored pixels, alpha included,
            // instead of blending; layers are visited in order, so later ones cover earlier ones.
            if (layer.IsCached()) {
                g.save();
                g.setCompositionMode(QPainter::CompositionMode_Source);
                g.drawImage(layer.X(), layer.Y(), layer.Cache());
                g.restore();
            } else {
                layer.Render(&mem, &g);
            }
        }
    }
}
