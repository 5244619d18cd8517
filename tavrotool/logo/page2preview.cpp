/*
 * The "Preview Image" page shows the logo list beside a frame that draws the selected picture as
 * the printer's black-and-white dots. DrawPreview loads the picture at g_nSelImage and fits it
 * with DisplaySize. It scales the picture down through CBmp2NV, and MakePreviewImage turns it to
 * gray, thresholds it and diffuses it. CPreviewFrame paints the result stretched to the display
 * size. The slider, the edit and m_nThreshold carry the threshold being typed, but the preview
 * uses the shared g_nThreshold, which only Apply writes.
 */
#include "page2preview.h"

#include "bmp2nv.h"
#include "listctrls.h"
#include "logolist.h"
#include "page1selection.h"
#include "pictureloader.h"
#include "tavrotool.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>
#include <vector>

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CPreviewFrame::SetPicture(const QImage& image, QSize size)
{
    m_Image = image;
    m_Size = size;
    update();
}

// The base frame is painted first. Nothing more is drawn while the picture is null or the size is
// empty, as after DrawPreview clears it.
void CPreviewFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_Image.isNull() || m_Size.isEmpty())
        return;
    QPainter p(this);
    // Without smoothing, each preview dot stays a sharp block when stretched.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect client = contentsRect();
    p.setClipRect(client);
    // The target rectangle starts at the contents' top left and has the display size; the clip
    // keeps a larger size inside the frame border.
    p.drawImage(QRect(client.topLeft(), m_Size), m_Image);
}

CPage2Preview::CPage2Preview() : CLogoListPage(IDD_PAGE2_PREVIEW, QStringLiteral("Preview Image"), 1)
{
    CreateList(IDC_PREVIEW_LIST_LABEL);
    QGridLayout* texts = CreateCountAndSize();
    m_pPreviewWnd = SetControlId(new CPreviewFrame(this), IDC_PREVIEW);
    // DisplaySize works from this frame's contents rect, so a frame too small gives an empty size
    // and no preview.
    m_pPreviewWnd->setMinimumSize(260, 200);
    auto* thresholdLabel = new QLabel(QStringLiteral("Black / White diverging point (0~255)"), this);
    m_Slider = SetControlId(new QSlider(Qt::Horizontal, this), IDC_THRESHOLD_SLIDER);
    m_Slider->setTickPosition(QSlider::TicksAbove);
    // Ticks fall every 16 steps over the 0..255 range set in OnInitDialog.
    m_Slider->setTickInterval(16);
    m_edThreshold = SetControlId(new QLineEdit(this), IDC_THRESHOLD);
    m_edThreshold->setMaximumWidth(60);
    m_btnApply = SetControlId(new QPushButton(QStringLiteral("Apply"), this), IDC_APPLY_THRESHOLD);

    // The quality group takes part in the exchange only; it is never shown.
    m_pQualityGroup = SetControlId(new QGroupBox(QStringLiteral("Q&uality"), this), IDC_PREVIEW_QUALITY_GROUP);
    m_grQuality = new QButtonGroup(this);
    // The button ids 0..3 follow this order, and they are what m_nQuality holds.
    const char* const radios[4] = {"&Normal", "&Quadraple", "Double &Height", "Double &Width"};
    auto* qualityLayout = new QVBoxLayout(m_pQualityGroup);
    for (int i = 0; i < 4; ++i) {
        auto* r = SetControlId(new QRadioButton(QString::fromLatin1(radios[i]), m_pQualityGroup), IDC_PREVIEW_QUALITY + i);
        m_grQuality->addButton(r, i);
        qualityLayout->addWidget(r);
    }
    m_pQualityGroup->hide();

    auto* left = new QVBoxLayout();
    left->addWidget(m_pListLabel);
    left->addWidget(m_pList, 1);
    left->addLayout(texts);

    auto* right = new QVBoxLayout();
    right->addWidget(m_pPreviewWnd, 1);
    right->addWidget(thresholdLabel);
    auto* thresholdRow = new QHBoxLayout();
    thresholdRow->addWidget(m_Slider, 1);
    thresholdRow->addWidget(m_edThreshold);
    thresholdRow->addWidget(m_btnApply);
    right->addLayout(thresholdRow);

    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApplyThreshold(); });
    // The slider and edit handlers pass both controls and m_nThreshold to the shared threshold
    // helpers; neither handler touches g_nThreshold.
    SetupThresholdControls(this, m_Slider, m_edThreshold, [this] { OnHScroll(); }, [this] { OnChangeThreshold(); });
    connect(m_grQuality, &QButtonGroup::idClicked, this, [this](int i) {
        m_nQuality = i;
        DrawPreview();
    });
}

CPage2Preview::~CPage2Preview() = default;

// Loading checks the radio for m_nQuality when a button has that id and writes the threshold into
// the edit. Saving reads both back. Edit text that is not a whole number becomes 128, while a
// number out of range, such as 300, is kept for OnApplyThreshold to handle.
BOOL CPage2Preview::DoDataExchange(BOOL save)
{
    CLogoListPage::DoDataExchange(save);
    if (!save) {
        if (QAbstractButton* b = m_grQuality->button(m_nQuality))
            b->setChecked(true);
        m_edThreshold->setText(QString::number(m_nThreshold));
        return TRUE;
    }
    // checkedId gives -1 when no quality radio is checked.
    m_nQuality = m_grQuality->checkedId();
    bool ok = false;
    const int v = m_edThreshold->text().toInt(&ok);
    m_nThreshold = ok ? v : 128;
    return TRUE;
}

void CPage2Preview::OnInitDialog()
{
    m_pApp = g_pApp;
    InitList(0, QStringLiteral("이미지 목록(&B)"));
    m_nQuality = 0;
    // The range is set before the value; with the slider's default maximum of 99, a stored
    // threshold of 128 would otherwise be clamped.
    m_Slider->setRange(0, 255);
    m_Slider->setValue(g_nThreshold);
    m_nThreshold = g_nThreshold;
    UpdateData(FALSE);
    if (LogoKoreanUi()) {
        m_grQuality->button(0)->setText(QStringLiteral("일반"));
        m_grQuality->button(1)->setText(QStringLiteral("가로2배 / 세로2배"));
        m_grQuality->button(2)->setText(QStringLiteral("세로 2배"));
        m_grQuality->button(3)->setText(QStringLiteral("가로 2배"));
    }
}

BOOL CPage2Preview::OnSetActive()
{
    ShowRows();
    // The threshold as the tool uses it now (the Advanced page may have
    // changed it).
    m_nThreshold = PublishedThreshold(m_Slider);
    UpdateData(FALSE);
    MarkActive();
    DrawPreview();
    return CLogoListPage::OnSetActive();
}

BOOL CPage2Preview::OnKillActive()
{
    MarkActive();
    return CLogoListPage::OnKillActive();
}

void CPage2Preview::OnItemChangedList()
{
    CLogoListPage::OnItemChangedList();
    DrawPreview();
}

void CPage2Preview::OnColumnClickList(int column)
{
    CLogoListPage::OnColumnClickList(column);
    DrawPreview();
}

void CPage2Preview::OnApplyThreshold()
{
    // The typed text is read into m_nThreshold first. A non-number becomes 128 there, and a number
    // outside 0..255, such as 300, becomes 128 below.
    UpdateData(TRUE);
    // Only a threshold of 0..255 is stored; anything else is the neutral
    // 128, and the edit says so.
    if (m_nThreshold < 0 || m_nThreshold > 255)
        m_nThreshold = 128;
    // This is the only place the page changes the shared threshold that the preview and conversion
    // read.
    g_nThreshold = m_nThreshold;
    m_Slider->setValue(m_nThreshold);
    UpdateData(FALSE);
    DrawPreview();
}

void CPage2Preview::OnHScroll()
{
    ThresholdFromSlider(m_Slider, m_edThreshold, &m_nThreshold);
}

void CPage2Preview::OnChangeThreshold()
{
    ThresholdFromEdit(m_edThreshold, m_Slider, &m_nThreshold);
}

// The width is fitted first, then the height; each inner check redoes the other side when one
// shrink still leaves it too big. Example: a 400x100 picture in a 300x200 frame has 800 > 300, so
// w = 150 and h = 100*150/400 = 37. The result is 300x74. A 100x50 picture fits as it is and gives
// 200x100.
QSize CPage2Preview::DisplaySize(int W, int H, int cw, int ch)
{
    if (W <= 0 || H <= 0)
        return QSize();
    // The product is taken in 64 bits so a large picture times a frame size cannot overflow int,
    // and a zero denominator gives 0.
    auto scaled = [](int a, int num, int den) { return den > 0 ? static_cast<int>(static_cast<qint64>(a) * num / den) : 0; };
    int w = W;
    int h = H;
    if (2 * w > cw) {
        w = cw / 2;
        h = scaled(H, w, W);
        if (2 * h > ch) {
            h = ch / 2;
            w = scaled(W, h, H);
        }
    }
    if (2 * h > ch) {
        h = ch / 2;
        w = scaled(W, h, H);
        if (2 * w > cw) {
            w = cw / 2;
            h = scaled(H, w, W);
        }
    }
    return QSize(2 * w, 2 * h);
}

QImage CPage2Preview::MakePreviewImage(const QImage& picture24, int threshold)
{
    const int w = picture24.width();
    const int h = picture24.height();
    if (w <= 0 || h <= 0)
        return QImage();
    static const CGrayWeights weights(0.114f, 0.587f, 0.299f);
    // One byte per dot; w * h is taken in size_t so large pictures do not overflow int.
    std::unique_ptr<BYTE[]> work(new BYTE[static_cast<size_t>(w) * h]);
    for (int y = 0; y < h; ++y) {
        const BYTE* px = picture24.constScanLine(y);
        BYTE* out = work.get() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, px += 3)
            out[x] = ThresholdMap(weights.Gray(px[0], px[1], px[2]), threshold);
    }
    DiffuseDots(work.get(), w, h, 2);
    QImage result(w, h, QImage::Format_BGR888);
    if (result.isNull())
        return result;
    for (int y = 0; y < h; ++y) {
        BYTE* px = result.scanLine(y);
        const BYTE* dot = work.get() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, px += 3) {
            // After diffusion a dot of 1 is black and any other value white; all three channels
            // get the same byte.
            const BYTE v = dot[x] == 1 ? 0 : 255;
            px[0] = px[1] = px[2] = v;
        }
    }
    return result;
}

void CPage2Preview::DrawPreview()
{
    // The old preview is cleared first, so every early return below leaves an empty frame rather
    // than the last picture.
    m_pImage = QImage();
    m_pPreviewWnd->SetPicture(QImage(), QSize());
    // A selection of -1, or an index past the shared list, stops here.
    if (g_nSelImage < 0 || g_nSelImage >= g_LogoList.Rows())
        return;
    const QString path = g_LogoList.m_astrPath.at(g_nSelImage);
    QImage picture;
    // A file that is refused or loads as a null image gives no preview.
    if (LoadPictureFile(path, picture) != LogoRefusal::None || picture.isNull())
        return;
    const QRect client = m_pPreviewWnd->contentsRect();
    // The fit uses the frame's current contents rect. A zero-sized picture or a frame under 2
    // pixels in either direction gives an empty size and stops the draw.
    const QSize size = DisplaySize(picture.width(), picture.height(), client.width(), client.height());
    if (size.isEmpty())
        return;
    const QImage ready = RowsReady(picture);
    if (ready.isNull())
        return;
    std::vector<std::uint32_t> table;
    QImage scaled;
    // The picture is scaled to the display width; the frame then stretches it to the full display
    // size.
    if (CBmp2NV::ScaleDown(RowsOf(ready, table), size.width(), scaled) != LogoRefusal::None || scaled.isNull())
        return;
    m_pImage = MakePreviewImage(scaled, g_nThreshold);
    m_pPreviewWnd->SetPicture(m_pImage, size);
}
