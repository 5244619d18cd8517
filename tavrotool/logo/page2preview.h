// CPage2Preview: the "Preview Image" page. It shows the logo list and, for
// the selected picture, a black-and-white preview of its dithering at the
// size of the preview frame, and sets the black/white threshold with a
// slider and an edit (Apply stores it for the conversion).
#pragma once

#include "logolistpage.h"

#include <QFrame>
#include <QImage>
#include <QSize>
#include <QString>

class CTavroToolApp;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;

constexpr int IDD_PAGE2_PREVIEW = 130;
constexpr int IDC_PREVIEW_LIST_LABEL = 1006;
constexpr int IDC_PREVIEW = 1017;
constexpr int IDC_PREVIEW_QUALITY_GROUP = 1018;
constexpr int IDC_PREVIEW_QUALITY = 1019;
constexpr int IDC_THRESHOLD = 1127;
constexpr int IDC_THRESHOLD_SLIDER = 1128;
constexpr int IDC_APPLY_THRESHOLD = 1129;

// The preview frame: draws the preview picture at its top left, stretched
// to the display size, nearest dot (no smoothing).
class CPreviewFrame : public QFrame {
public:
    explicit CPreviewFrame(QWidget* parent = nullptr);
    void SetPicture(const QImage& image, QSize size);
    const QImage& Picture() const { return m_Image; }
    QSize DisplaySize() const { return m_Size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_Image;
    QSize m_Size;
};

class CPage2Preview : public CLogoListPage {
public:
    CPage2Preview();
    ~CPage2Preview() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void OnItemChangedList() override;
    void OnColumnClickList(int column) override;
    void OnApplyThreshold();
    void OnHScroll();
    void OnChangeThreshold();
    void DrawPreview();

    // Display size of a picture W x H in a frame whose client area is
    // cw x ch: twice the picture when it fits into half the frame, else as
    // large as the frame allows, proportions kept.
    static QSize DisplaySize(int W, int H, int cw, int ch);
    // The dithered black-and-white picture of a 24-bit picture (its own
    // size) with the threshold.
    static QImage MakePreviewImage(const QImage& picture24, int threshold);

    CPreviewFrame& Frame() { return *m_pPreviewWnd; }

    int m_nQuality = -1;
    QImage m_pImage;
    int m_nThreshold = 0;
    CTavroToolApp* m_pApp = nullptr;

protected:
    void OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;

private:
    CPreviewFrame* m_pPreviewWnd;
    QSlider* m_Slider;
    QLineEdit* m_edThreshold;
    QPushButton* m_btnApply;
    QGroupBox* m_pQualityGroup;
    QButtonGroup* m_grQuality;
};
