// The skin engine: a look (Style) is an ordered list of layers
// (StyleLayer); each layer is a rectangle with up to three border rings
// (Border) and a list of paint operations (StyleOp): solid fills, radial
// gradients, pictures and colour matrices. A look paints into an off-screen
// copy of the target (MemDC) and reaches the target in one piece. Each layer
// is rendered once; afterwards it is copied, opaquely, from the picture of
// its rectangle that it cached at that first rendering.
//
// Colours are ARGB values (alpha in the high byte). Coordinates are pixels
// in the target's coordinates. Everything runs on the thread that owns the
// look.
#pragma once

#include "gresource.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class MemDC;
class QPainter;

using ARGB = std::uint32_t;
// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}
// Opaque colour from a COLORREF.
constexpr ARGB ArgbFromColorRef(COLORREF c)
{
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
// Colour from an alpha value and a COLORREF.
constexpr ARGB ArgbFromColorRef(int alpha, COLORREF c)
{
    return ARGB(alpha & 0xFF) << 24 | (ArgbFromColorRef(c) & 0x00FFFFFFu);
}

class Border {
public:
    enum Shape { SHAPE_NONE = 0, SHAPE_RECT = 1 };

    virtual ~Border() = default;

    // Restricts drawing to the shape: for the rectangle one pixel more than
    // the rectangle to the right and below.
    void ClipToShape(QPainter* g, int x, int y, int width, int height) const;
    // Draws the rings of the shape.
    void Draw(QPainter* g, int x, int y, int width, int height) const;
    // The rectangle's rings: colour 1 on the top and left lines, colour 2
    // on the bottom and right ones, from the outside in.
    static void DrawBevel(QPainter* g, int x, int y, int width, int height, ARGB colour1, ARGB colour2, int rings);

    ARGB m_colour1 = 0;
    ARGB m_colour2 = 0;
    int m_nWidth = 0;   // rings; 0: no border
    int m_nRadius = 0;  // kept, not used by the rectangle
    int m_nShape = SHAPE_NONE;
};

struct StyleOp {
    enum Kind { SOLID_FILL = 0, RADIAL_GRADIENT = 1, PICTURE = 5, COLOUR_MATRIX = 11 };
    enum Matrix { MATRIX_BRIGHTEN = 1, MATRIX_GRAYSCALE = 2 };

    // Width and height both 0 stand for the layer's rectangle.
    int x = 0, y = 0, width = 0, height = 0;
    int kind = SOLID_FILL;
    ARGB colour1 = 0;   // fill, or gradient centre
    ARGB colour2 = 0;   // gradient surround
    int param = 0;      // picture index, or matrix code
};

struct StyleImage {
    StyleImage() = default;
    StyleImage(int id, const QString& type, const QString& module) : m_nId(id), m_type(type), m_module(module) {}
    // A copy names the same resource; the picture is loaded again.
    StyleImage(const StyleImage& o) : m_nId(o.m_nId), m_type(o.m_type), m_module(o.m_module) {}
    StyleImage& operator=(const StyleImage& o)
    {
        m_nId = o.m_nId;
        m_type = o.m_type;
        m_module = o.m_module;
        m_picture.reset();
        return *this;
    }

    int m_nId = 0;
    QString m_type;
    QString m_module;
    std::unique_ptr<GResource> m_picture; // loaded at the last rendering
};

class StyleLayer {
public:
    StyleLayer();
    StyleLayer(int x, int y, int width, int height);
    // A copy has the rectangle, borders, operations and picture entries;
    // it is not cached and renders again.
    StyleLayer(const StyleLayer& o);
    StyleLayer& operator=(const StyleLayer& o);
    virtual ~StyleLayer() = default;

    // Sets the rectangle; the three borders become rectangles.
    void SetRect(int x, int y, int width, int height);
    void SetOuterBorder(int width, ARGB colour);

    int AddFillRect(int x, int y, int width, int height, ARGB colour);
    int AddFill(ARGB colour);
    int AddRadialFill(int x, int y, int width, int height, ARGB centre, ARGB surround);
    int AddImage(int resourceId, const QString& type = QStringLiteral("PNG"),
                 const QString& module = GResource::LibraryModule());
    int AddEffect(int matrixCode);
    int NewOp();

    void Assign(const StyleLayer& other);
    // A copy of first followed by second's operations and pictures; the
    // rectangle and borders are first's.
    static StyleLayer Combine(const StyleLayer& first, const StyleLayer& second);
    void Append(const StyleLayer& other);
    // Moves the layer's origin and every operation with it.
    void MoveTo(int x, int y);

    // Draws the layer into the off-screen picture through g and caches its
    // rectangle. Called by Style::Paint.
    void Render(MemDC* target, QPainter* g);

    int X() const { return m_x; }
    int Y() const { return m_y; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool IsCached() const { return m_bCached; }
    const QImage& Cache() const { return m_cache; }
    const std::vector<StyleOp>& Ops() const { return m_ops; }
    const std::vector<StyleImage>& Images() const { return m_images; }

    Border m_outer, m_middle, m_inner;

private:
    void DrawOp(StyleOp& op);
    void FillShape(const StyleOp& op);
    void DrawRadial(const StyleOp& op);
    void DrawImage(const StyleOp& op);
    void ApplyColorMatrix(const StyleOp& op);
    void DrawBorders();

    int m_x = 0, m_y = 0, m_nWidth = 0, m_nHeight = 0;
    bool m_bCached = false;
    std::vector<StyleOp> m_ops;
    std::vector<StyleImage> m_images;
    QPainter* m_graphics = nullptr; // the painting in progress, not owned
    MemDC* m_target = nullptr;      // the off-screen picture, not owned
    StyleOp* m_current = nullptr;   // the operation being drawn
    QImage m_cache;
};

class Style {
public:
    Style();
    virtual ~Style() = default;
    Style(const Style&) = default;
    Style& operator=(const Style&) = default;

    int AddLayer(const StyleLayer& layer);
    int GetLastIndex() const { return int(m_layers.size()) - 1; }
    int Count() const { return int(m_layers.size()); }
    StyleLayer& operator[](int i) { return m_layers[size_t(i)]; }
    const StyleLayer& operator[](int i) const { return m_layers[size_t(i)]; }
    void Clear() { m_layers.clear(); }

    void SetPosition(int x, int y);
    // Paints the look into dc over the area (right and bottom exclusive).
    void Paint(QImage* dc, int left, int top, int right, int bottom);

private:
    std::vector<StyleLayer> m_layers;
};

// The colour matrix of an operation applied to one ARGB colour.
ARGB ApplyMatrix(int matrixCode, ARGB colour);
