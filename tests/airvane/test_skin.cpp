// The skin engine by pixel checks on small pictures: borders and clipping,
// operations over the layer's rectangle, pictures scaled or not, missing
// pictures, the opaque layer cache, the colour matrices, the radial
// gradient; the library's compiled-in pictures; the skinned button's looks
// and the dialog as a drag handle.
#include "gresource.h"
#include "memdc.h"
#include "style.h"
#include "stylebutton.h"
#include "styledialog.h"
#include "tempdir.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

// Each colour constant is fully opaque. A pixel read back from the premultiplied canvas matches
// one of them only where the paint fully covered that pixel.
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kGreen = 0xFF00FF00u;
constexpr ARGB kBlue = 0xFF0000FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Every test starts from a canvas of one known colour, so any pixel that painting did not touch
// reads back as that fill.
QImage Canvas(int w, int h, QRgb fill = kWhite)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(fill));
    return img;
}

QRgb Px(const QImage& img, int x, int y)
{
    return img.pixel(x, y);
}

// The look is painted with its origin at the image's top left, so layer coordinates are the same
// as image pixel coordinates.
void PaintAll(Style& look, QImage* img)
{
    look.Paint(img, 0, 0, img->width(), img->height());
}

// A resource root of the test's own: "<root>/PNG/<id>".
class PictureRoot {
public:
    // Writes four resources: id 1 is a 40 x 20 picture with a red left half and a blue right half,
    // id 2 is a green 4 x 3 picture, id 3 is text that is no PNG, and id 4 is an empty file. No
    // file is written for id 99.
    PictureRoot()
    {
        QImage wide(40, 20, QImage::Format_ARGB32);
        wide.fill(QColor(Qt::red));
        QPainter(&wide).fillRect(20, 0, 20, 20, Qt::blue);
        Save(1, wide);
        QImage small(4, 3, QImage::Format_ARGB32);
        small.fill(QColor(Qt::green));
        Save(2, small);
        WriteWholeFile(Path(3), "not a picture at all");
        WriteWholeFile(Path(4), "");
    }
    // The temporary directory serves as the resource root given to AddImage and GResource::Load,
    // so the tests read these files and not the compiled-in pictures.
    QString Root() const { return QString::fromStdString(dir.path()); }

private:
    // The path comes from GResource::ResourcePath, so the files land exactly where the loader will
    // look for them.
    std::string Path(int id) const
    {
        return GResource::ResourcePath(Root(), id, "PNG").toStdString();
    }
    void Save(int id, const QImage& img)
    {
        // A fresh temporary directory has no PNG subdirectory, so it is created before saving.
        QDir().mkpath(Root() + "/PNG");
        ASSERT_TRUE(img.save(QString::fromStdString(Path(id)), "PNG"));
    }
    // The files exist only while this object lives, so each test keeps its root alive until
    // painting is done.
    TempDir dir;
};

} // namespace

TEST(Skin, ColourConversions)
{
    // The one-argument form gives alpha 0xFF. The two-argument form takes alpha first and packs
    // AARRGGBB, so 0x80 with AA, BB, CC gives 0x80AABBCC.
    EXPECT_EQ(ArgbFromColorRef(MakeColorRef(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(ArgbFromColorRef(0, MakeColorRef(0, 0, 0)), 0x00000000u);
    EXPECT_EQ(ArgbFromColorRef(0x80, MakeColorRef(0xAA, 0xBB, 0xCC)), 0x80AABBCCu);
}

TEST(Skin, BorderIsDrawnOverTheClippedOperations)
{
    // Layer (2, 2, 6, 5): its right edge is 2 + 6 - 1 = 7 and its bottom edge is 2 + 5 - 1 = 6,
    // which is where the blue frame must lie.
    QImage img = Canvas(12, 10);
    Style look;
    StyleLayer layer(2, 2, 6, 5);
    layer.AddFillRect(0, 0, 12, 10, kRed);
    layer.SetOuterBorder(1, kBlue);
    look.AddLayer(layer);
    PaintAll(look, &img);

    // The frame on the outermost pixels: right edge x + width - 1, bottom
    // edge y + height - 1.
    for (int x = 2; x <= 7; ++x) {
        EXPECT_EQ(Px(img, x, 2), kBlue) << x;
        EXPECT_EQ(Px(img, x, 6), kBlue) << x;
    }
    for (int y = 2; y <= 6; ++y) {
        EXPECT_EQ(Px(img, 2, y), kBlue) << y;
        EXPECT_EQ(Px(img, 7, y), kBlue) << y;
    }
    // Inside the frame the red fill survives, so the border is drawn only on the outermost ring
    // and after the operations.
    EXPECT_EQ(Px(img, 3, 3), kRed);
    EXPECT_EQ(Px(img, 6, 5), kRed);
    // The operations reach one pixel beyond the right and bottom edges.
    EXPECT_EQ(Px(img, 8, 3), kRed);
    EXPECT_EQ(Px(img, 8, 7), kRed);
    // Two pixels past the edges (x 9, y 8) and anything above or left of the layer stay white, so
    // the fill spanning the whole canvas is clipped there.
    EXPECT_EQ(Px(img, 9, 3), kWhite);
    EXPECT_EQ(Px(img, 3, 8), kWhite);
    EXPECT_EQ(Px(img, 1, 1), kWhite);
}

TEST(Skin, ZeroRectangleCoversTheMovedLayer)
{
    // AddFill without a rectangle covers exactly the layer. After MoveTo(5, 4) the 4 x 3 layer
    // spans x 5..8 and y 4..6, with no extra pixel beyond the edges.
    QImage img = Canvas(12, 10);
    Style look;
    StyleLayer layer(0, 0, 4, 3);
    layer.AddFill(kGreen);
    layer.MoveTo(5, 4);
    look.AddLayer(layer);
    PaintAll(look, &img);
    EXPECT_EQ(Px(img, 5, 4), kGreen);
    EXPECT_EQ(Px(img, 8, 6), kGreen);
    EXPECT_EQ(Px(img, 9, 6), kWhite);
    EXPECT_EQ(Px(img, 8, 7), kWhite);
    EXPECT_EQ(Px(img, 0, 0), kWhite);

    // Operations with their own rectangle move with the layer.
    StyleLayer moved(0, 0, 10, 10);
    // MoveTo shifts each operation's own rectangle by the move: (1, 2) + (3, 3) = (4, 5). The
    // width stays 3.
    moved.AddFillRect(1, 2, 3, 4, kRed);
    moved.MoveTo(3, 3);
    EXPECT_EQ(moved.Ops()[0].x, 4);
    EXPECT_EQ(moved.Ops()[0].y, 5);
    EXPECT_EQ(moved.Ops()[0].width, 3);
}

TEST(Skin, PicturesShrinkToTheLayerOrKeepTheirSize)
{
    PictureRoot root;
    {
        SCOPED_TRACE("40 x 20 picture in a 10 x 5 layer");
        // The 40 x 20 picture is scaled into the 10 x 5 layer: red on the left column, blue on
        // column 11, and painted corners. Column 12 and row 7 stay white, so the scaled picture
        // gets no extra pixel.
        QImage img = Canvas(16, 10);
        Style look;
        StyleLayer layer(2, 2, 10, 5);
        layer.AddImage(1, "PNG", root.Root());
        look.AddLayer(layer);
        PaintAll(look, &img);
        EXPECT_EQ(qRed(Px(img, 2, 2)), 255);
        EXPECT_EQ(qBlue(Px(img, 2, 2)), 0);
        EXPECT_EQ(qBlue(Px(img, 11, 6)), 255);
        EXPECT_EQ(qRed(Px(img, 11, 6)), 0);
        EXPECT_NE(Px(img, 11, 2), kWhite);
        EXPECT_NE(Px(img, 2, 6), kWhite);
        EXPECT_EQ(Px(img, 12, 2), kWhite);
        EXPECT_EQ(Px(img, 2, 7), kWhite);
    }
    {
        SCOPED_TRACE("4 x 3 picture in the same layer");
        // A picture smaller than the layer keeps its size at the layer's top left, covering x 2..5
        // and y 2..4. The rest of the layer shows the canvas.
        QImage img = Canvas(16, 10);
        Style look;
        StyleLayer layer(2, 2, 10, 5);
        layer.AddImage(2, "PNG", root.Root());
        look.AddLayer(layer);
        PaintAll(look, &img);
        EXPECT_EQ(Px(img, 2, 2), kGreen);
        EXPECT_EQ(Px(img, 5, 4), kGreen);
        EXPECT_EQ(Px(img, 6, 2), kWhite);
        EXPECT_EQ(Px(img, 2, 5), kWhite);
    }
    // Junk, empty and absent resources all fail to load and leave a null bitmap. Painting still
    // draws the border and leaves the interior as the red canvas, and the layer is cached all the
    // same.
    for (int id : {3, 4, 99}) {
        SCOPED_TRACE(testing::Message() << "resource " << id << " is no picture");
        GResource r;
        EXPECT_FALSE(r.Load(id, "PNG", root.Root()));
        EXPECT_EQ(r.Bitmap(), nullptr);
        QImage img = Canvas(8, 8, kRed);
        Style look;
        StyleLayer layer(1, 1, 5, 5);
        layer.AddImage(id, "PNG", root.Root());
        layer.SetOuterBorder(1, kBlue);
        look.AddLayer(layer);
        PaintAll(look, &img);
        EXPECT_EQ(Px(img, 1, 1), kBlue);
        EXPECT_EQ(Px(img, 3, 3), kRed);
        EXPECT_TRUE(look[0].IsCached());
        EXPECT_EQ(look[0].Cache().pixel(2, 2), kRed);
    }
}

TEST(Skin, LibraryPicturesAreCompiledIn)
{
    // The expected size and alpha channel for each compiled-in picture. Load with only an id and
    // no root must find each of them.
    const struct {
        int id, w, h;
        bool alpha;
    } pictures[] = {
        {22000, 1494, 952, true}, {22001, 800, 600, false}, {22002, 242, 64, true}, {22003, 242, 64, true},
        {22004, 242, 64, true},   {22005, 61, 10, true},    {22006, 65, 10, true},  {22007, 41, 15, true},
        {22008, 11, 10, true},    {22009, 97, 10, true},    {22010, 155, 16, true}, {22011, 73, 10, true},
        {22012, 36, 10, true},    {22013, 67, 10, true},    {22014, 29, 10, true},  {22015, 54, 10, true},
        {22016, 98, 17, true},    {22017, 132, 12, true},   {22018, 64, 10, true},  {22019, 69, 12, true},
        {22020, 242, 64, true},   {22021, 100, 10, true},   {22022, 242, 64, true},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.id);
        GResource r;
        ASSERT_TRUE(r.Load(p.id));
        EXPECT_EQ(r.Bitmap()->size(), QSize(p.w, p.h));
        EXPECT_EQ(r.Bitmap()->hasAlphaChannel(), p.alpha);
    }
    // The big background shrinks to exactly a 480 x 310 layer; beyond it
    // the canvas stays as it was.
    QImage img = Canvas(490, 320, kGreen);
    Style look;
    StyleLayer layer(0, 0, 480, 310);
    layer.AddImage(22001);
    look.AddLayer(layer);
    PaintAll(look, &img);
    EXPECT_NE(Px(img, 479, 309), kGreen);
    EXPECT_EQ(Px(img, 480, 309), kGreen);
    EXPECT_EQ(Px(img, 479, 310), kGreen);
}

TEST(Skin, CachedLayersAreCopiedOpaquely)
{
    // The transparent fill lets the red canvas through, and the first paint stores that result in
    // the layer's cache.
    QImage img = Canvas(8, 8, kRed);
    Style look;
    StyleLayer layer(1, 1, 4, 4);
    layer.AddFill(0x00000000u); // transparent: the layer shows what lies beneath
    look.AddLayer(layer);
    PaintAll(look, &img);
    ASSERT_TRUE(look[0].IsCached());

    // Repainting over blue copies the cache opaquely, so red comes back inside the layer even
    // though the canvas beneath is now blue.
    img.fill(QColor::fromRgba(kBlue));
    PaintAll(look, &img);
    EXPECT_EQ(Px(img, 2, 2), kRed);  // from the cache
    EXPECT_EQ(Px(img, 0, 0), kBlue); // outside every layer

    // A copy of the look renders again.
    Style copy = look;
    EXPECT_FALSE(copy[0].IsCached());
    img.fill(QColor::fromRgba(kBlue));
    PaintAll(copy, &img);
    EXPECT_EQ(Px(img, 2, 2), kBlue);
}

TEST(Skin, EmptyLookPaintsNothing)
{
    // An empty look must leave every pixel unchanged, including the single red one.
    QImage img = Canvas(6, 6, kGreen);
    img.setPixel(3, 3, kRed);
    const QImage before = img;
    Style look;
    PaintAll(look, &img);
    EXPECT_EQ(img, before);
}

TEST(Skin, ColourMatrices)
{
    // Brighten leaves white at white and keeps alpha (128 stays 128). Grayscale makes all three
    // channels equal and keeps alpha 200.
    EXPECT_EQ(ApplyMatrix(StyleOp::MATRIX_BRIGHTEN, 0xFF000000u), 0xFF0D0D0Du);
    EXPECT_EQ(ApplyMatrix(StyleOp::MATRIX_BRIGHTEN, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(ApplyMatrix(StyleOp::MATRIX_BRIGHTEN, qRgba(100, 150, 200, 128)), ARGB(qRgba(118, 170, 223, 128)));
    EXPECT_EQ(ApplyMatrix(StyleOp::MATRIX_GRAYSCALE, qRgba(120, 60, 30, 200)), ARGB(qRgba(75, 75, 75, 200)));

    // On the picture: the layer's own pixels through the matrix.
    QImage img = Canvas(6, 6);
    Style look;
    StyleLayer layer(0, 0, 4, 4);
    layer.AddFill(ArgbFromColorRef(MakeColorRef(120, 60, 30)));
    layer.AddEffect(StyleOp::MATRIX_GRAYSCALE);
    look.AddLayer(layer);
    PaintAll(look, &img);
    EXPECT_EQ(Px(img, 0, 0), qRgb(75, 75, 75));
    EXPECT_EQ(Px(img, 3, 3), qRgb(75, 75, 75));
    EXPECT_EQ(Px(img, 5, 5), kWhite);
}

TEST(Skin, RadialGradientFillsTheInscribedEllipse)
{
    // The gradient runs red at the centre to blue towards the ellipse's rim. The corners fall
    // outside the inscribed ellipse and stay white.
    QImage img = Canvas(21, 21);
    Style look;
    StyleLayer layer(0, 0, 21, 21);
    layer.AddRadialFill(0, 0, 21, 21, kRed, kBlue);
    look.AddLayer(layer);
    PaintAll(look, &img);
    const QRgb centre = Px(img, 10, 10);
    EXPECT_GT(qRed(centre), 230);
    EXPECT_LT(qBlue(centre), 25);
    const QRgb edge = Px(img, 10, 1);
    EXPECT_GT(qBlue(edge), qRed(edge));
    EXPECT_EQ(Px(img, 0, 0), kWhite);
    EXPECT_EQ(Px(img, 20, 20), kWhite);
}

TEST(Skin, CombineAndFaces)
{
    // The second layer is default-constructed and then given a rectangle.
    StyleLayer first(0, 0, 30, 20);
    first.AddFill(kRed);
    StyleLayer second;
    second.SetRect(5, 5, 1, 1);
    second.AddImage(22003);
    // Combine keeps the first layer's rectangle and appends the second's operations. The picture
    // operation's param becomes 0, the index of that picture in the combined image list, since the
    // first layer has no pictures.
    const StyleLayer both = StyleLayer::Combine(first, second);
    EXPECT_EQ(both.Width(), 30);
    ASSERT_EQ(both.Ops().size(), 2u);
    EXPECT_EQ(both.Ops()[1].kind, StyleOp::PICTURE);
    EXPECT_EQ(both.Ops()[1].param, 0);
    ASSERT_EQ(both.Images().size(), 1u);
    EXPECT_EQ(both.Images()[0].m_nId, 22003);

    // For a 100 x 30 button the face is one solid fill. Look 1 adds a radial gradient from opaque
    // black to transparent whose rectangle reaches from x -60 to 159, beyond both sides of the
    // button. Look 2 has no operations.
    ButtonLayers faces(0, 0, 100, 30, 0);
    EXPECT_EQ(faces.Face().Width(), 100);
    EXPECT_EQ(faces.Face().Height(), 30);
    ASSERT_EQ(faces.Face().Ops().size(), 1u);
    EXPECT_EQ(faces.Face().Ops()[0].kind, StyleOp::SOLID_FILL);
    ASSERT_EQ(faces[1].Ops().size(), 2u);
    const StyleOp& glow = faces[1].Ops()[1];
    EXPECT_EQ(glow.kind, StyleOp::RADIAL_GRADIENT);
    EXPECT_EQ(QRect(glow.x, glow.y, glow.width, glow.height), QRect(-60, 5, 220, 50));
    EXPECT_EQ(glow.colour1, 0xFF000000u);
    EXPECT_EQ(glow.colour2, 0u);
    EXPECT_TRUE(faces[2].Ops().empty());
}

namespace {

// A skinned dialog whose own look is plain red, with one button whose face
// is blue on its left half and transparent elsewhere.
class RedDialog : public StyleDialog {
public:
    // The dialog gets its size and its button before OnInitDialog runs, and the button's face is
    // set only afterwards.
    RedDialog() : StyleDialog(1)
    {
        setFixedSize(40, 30);
        button = new StyleButton(QStringLiteral("B"), this);
        button->setGeometry(10, 10, 20, 10);
        OnInitDialog();
        Style face;
        StyleLayer layer(0, 0, 19, 9);
        // The fill covers x 0..9 of the face and the rest of the face is transparent, so the
        // dialog's background shows at x 15.
        layer.AddFillRect(0, 0, 10, 9, kBlue);
        face.AddLayer(layer);
        button->SetStyles(face);
    }
    // The base handler runs first, then the whole background is filled red, so any pixel not
    // covered by the face reads red.
    bool OnEraseBkgnd(QImage* dc) override
    {
        StyleDialog::OnEraseBkgnd(dc);
        dc->fill(QColor(Qt::red));
        return true;
    }
    // The button as it shows now.
    QImage ButtonPicture()
    {
        // Crops the grabbed dialog to the button's geometry, then converts it to non-premultiplied
        // ARGB so pixels compare directly with the constants.
        return grab().toImage().copy(10, 10, 20, 10).convertToFormat(QImage::Format_ARGB32);
    }
    StyleButton* button;
};

void Hover(QWidget* w)
{
    // An enter event at local (2, 2) sets the button's hover state without a real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void Leave(QWidget* w)
{
    // A plain Leave event clears the hover state again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

} // namespace

TEST(SkinButton, LooksFollowTheFlags)
{
    RedDialog dlg;
    StyleButton* b = dlg.button;
    QImage pic = dlg.ButtonPicture();
    EXPECT_EQ(b->CurrentLook(), StyleButton::LOOK_NORMAL);
    EXPECT_EQ(pic.pixel(0, 0), kBlue);
    EXPECT_EQ(pic.pixel(15, 5), kRed); // the dialog's look behind the face

    Hover(b);
    EXPECT_TRUE(b->IsHover());
    pic = dlg.ButtonPicture();
    EXPECT_EQ(b->CurrentLook(), StyleButton::LOOK_HOT);
    // The hot look passes the face through the brighten matrix.
    EXPECT_EQ(pic.pixel(0, 0), ApplyMatrix(StyleOp::MATRIX_BRIGHTEN, kBlue));

    // Pressed under the pointer: pressed, one pixel to the right and lower.
    b->setDown(true);
    pic = dlg.ButtonPicture();
    EXPECT_EQ(b->CurrentLook(), StyleButton::LOOK_PRESSED);
    // Pressed shifts the face by (1, 1): (0, 0) now shows the red backdrop, and the blue's right
    // edge moves from x 9 to x 10.
    EXPECT_EQ(pic.pixel(0, 0), kRed);
    EXPECT_EQ(pic.pixel(1, 1), kBlue);
    EXPECT_EQ(pic.pixel(10, 5), kBlue);
    EXPECT_EQ(pic.pixel(11, 5), kRed);

    // Disabled wins over pressed and hover, and the gray covers the
    // backdrop behind the transparent part too.
    b->EnableButton(false);
    pic = dlg.ButtonPicture();
    EXPECT_EQ(b->CurrentLook(), StyleButton::LOOK_DISABLED);
    // The grayscale is applied to the whole button picture, covering both the blue face and the
    // red backdrop.
    EXPECT_EQ(pic.pixel(0, 0), ApplyMatrix(StyleOp::MATRIX_GRAYSCALE, kBlue));
    EXPECT_EQ(pic.pixel(15, 5), ApplyMatrix(StyleOp::MATRIX_GRAYSCALE, kRed));

    // After enabling, releasing and leaving, the button shows exactly its starting pixels, so
    // earlier looks leave nothing behind.
    b->EnableButton(true);
    b->setDown(false);
    Leave(b);
    EXPECT_FALSE(b->IsHover());
    pic = dlg.ButtonPicture();
    EXPECT_EQ(b->CurrentLook(), StyleButton::LOOK_NORMAL);
    EXPECT_EQ(pic.pixel(0, 0), kBlue);
    EXPECT_EQ(pic.pixel(15, 5), kRed);
}

TEST(SkinDialog, DragsFromTheBackground)
{
    RedDialog dlg;
    dlg.move(100, 100);
    dlg.show();
    const QPoint start = dlg.pos();
    // (3, 25) lies on the dialog's background, below and left of the button at (10, 10, 20, 10). A
    // left press there, a move by (30, 20) and a release move the window by that same offset.
    const QPointF local(3, 25);
    const QPointF global = dlg.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &press);
    QMouseEvent drag(QEvent::MouseMove, local + QPointF(30, 20), global + QPointF(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(30, 20), global + QPointF(30, 20),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &release);
    EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    QRect paint, client;
    dlg.GetPaintRect(&paint);
    dlg.GetClientArea(&client);
    // The dialog is frameless, and both its paint rectangle and its client area equal the whole 40
    // x 30 widget.
    EXPECT_EQ(paint, QRect(0, 0, 40, 30));
    EXPECT_EQ(client, paint);
}
