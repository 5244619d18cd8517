// CPage5Setup: the "Advanced" page. It holds the options of the logo tool
// and publishes them in the tool's globals: the print-to-file target, the
// maximum printable width, the black/white threshold, gray printing (which
// multiplies the listed sizes by 4) and Star emulation. It sends nothing.
#pragma once

#include "myproperty.h"
#include "ports.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

constexpr int IDD_PAGE5_SETUP = 138;
constexpr int IDC_SETUP_DEVICE_TEXT = 1018;
constexpr int IDC_GRAY_PRINTING = 1020;
constexpr int IDC_STAR_EMULATION = 1021;
constexpr int IDC_ABOUT_MAKER = 1023;
constexpr int IDC_ABOUT_COMPANY = 1024;
constexpr int IDC_ABOUT_GROUP = 1042;
constexpr int IDC_ABOUT_PRODUCT = 1043;
constexpr int IDC_SETUP_DEVICE = 1049;
constexpr int IDC_OPTION_GROUP = 1055;
constexpr int IDC_MAX_AREA_LABEL = 1056;
constexpr int IDC_PRINT_TO_FILE = 1064;
constexpr int IDC_MAX_DOTS = 1066;
constexpr int IDC_SETUP_SLIDER = 1067;
constexpr int IDC_SETUP_THRESHOLD = 1068;
constexpr int IDC_APPLY_SETUP = 1099;

class CPage5Setup : public CLogoPage {
public:
    CPage5Setup();
    ~CPage5Setup() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnApply();

    void OnPrintToFile();
    void OnGrayPrinting();
    void OnStarEmulation();
    void OnApplySetup();
    void OnHScroll();
    void OnChangeThreshold();
    // Takes the published values back into the controls.
    void RefreshFromGlobals();

    CPorts m_PortsCopy;
    BOOL m_bToFile = FALSE;
    int m_nMaxDots = 512;
    int m_nThreshold = 0;
    BOOL m_bGray = FALSE;
    BOOL m_bStar = FALSE;

protected:
    void OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Publish();

    QCheckBox* m_chkToFile;
    QGroupBox* m_pDeviceGroup;
    QLabel* m_pDeviceText;
    QGroupBox* m_pOptionGroup;
    QLabel* m_pMaxLabel;
    QLineEdit* m_edMaxDots;
    QSlider* m_Slider;
    QLineEdit* m_edThreshold;
    QCheckBox* m_chkGray;
    QCheckBox* m_chkStar;
    QPushButton* m_btnApply;
    QGroupBox* m_pAboutGroup;
    QLabel* m_pAboutProduct;
    QLabel* m_pAboutMaker;
    QLabel* m_pAboutCompany;
};
