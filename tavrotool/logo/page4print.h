// CPage4Print: the "Print && Setup" page. Print prints stored NV images for
// checking (through CPrint); Set Logo values sends the logo setup frame
// that names the images the printer adds at the top and the bottom of each
// receipt; Test sends the sample receipt. Each command opens the link and
// closes it again.
#pragma once

#include "myproperty.h"
#include "nvstream.h"

#include <QString>

class CLogoLink;
class CTavroToolApp;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

constexpr int IDD_PAGE4_PRINT = 137;
constexpr int IDC_QUALITY_GROUP = 1018;
constexpr int IDC_QUALITY_NORMAL = 1019;
constexpr int IDC_QUALITY_DOUBLE_WIDTH = 1020;
constexpr int IDC_QUALITY_DOUBLE_HEIGHT = 1021;
constexpr int IDC_QUALITY_QUADRUPLE = 1022;
constexpr int IDC_PRINT = 1029;
constexpr int IDC_HEADER_GROUP = 1031;
constexpr int IDC_RANGE_ALL = 1032;
constexpr int IDC_RANGE_SELECTION = 1033;
constexpr int IDC_RANGE_TEXT = 1034;
constexpr int IDC_SET_LOGO_VALUES = 1036;
constexpr int IDC_TEST_RECEIPT = 1038;
constexpr int IDC_NO_HEADER = 1039;
constexpr int IDC_ADD_HEADER = 1040;
constexpr int IDC_PRINT_PRINTER_NAME = 1072;
constexpr int IDC_PRINT_PORT_NAME = 1073;
constexpr int IDC_TOP_LOGO_ENABLE = 1115;
constexpr int IDC_TOP_LOGO_DISABLE = 1116;
constexpr int IDC_TOP_LOGO_NO = 1118;
constexpr int IDC_POWER_ON_ENABLE = 1120;
constexpr int IDC_POWER_ON_DISABLE = 1121;
constexpr int IDC_BOTTOM_LOGO_ENABLE = 1123;
constexpr int IDC_BOTTOM_LOGO_DISABLE = 1124;
constexpr int IDC_BOTTOM_LOGO_NO = 1125;
constexpr int IDC_TOP_LOGO_JUSTIFY = 1126;
constexpr int IDC_BOTTOM_LOGO_JUSTIFY = 1127;

// Pause before a network connection is closed after the frame or the
// receipt (ms).
constexpr int LOGO_NET_CLOSE_WAIT_MS = 500;

class CPage4Print : public CLogoPage {
public:
    CPage4Print();
    ~CPage4Print() override;

    BOOL OnSetActive() override;

    void OnPrint();
    void OnSetLogoValues();
    void OnTest();
    void ValidatePrintRange(const QString& text);
    BOOL ParsePrintRange();
    BOOL CheckPrinter(CLogoLink& link);

    // The frame of the members and the justification lists.
    LogoSetup CurrentSetup() const;

    int m_nRange = -1;
    QString m_strPrinterName;
    QString m_strPortName;
    QString m_strRange;
    int m_nHeader = -1;
    int m_nQuality = -1;
    int m_nBottomEnable = 1;
    int m_nTopEnable = 1;
    int m_nPowerOnLogo = 1;
    int m_nTopLogoNo = 1;
    int m_nBottomLogoNo = 2;
    int m_nPrintCount = 0;
    CTavroToolApp* m_pApp = nullptr;
    BOOL m_bRangeError = FALSE;

protected:
    void OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sends the frame or the receipt by the table of the logo setup.
    void SendSetupBytes(const NvBytes& bytes);
    QButtonGroup* Group(std::initializer_list<QRadioButton*> radios);
    static void SetGroup(QButtonGroup* group, int index);
    static int GroupIndex(const QButtonGroup* group);

    QComboBox* m_cbBottomJustify;
    QComboBox* m_cbTopJustify;
    QLineEdit* m_edRange;
    QLineEdit* m_edPrinterName;
    QLineEdit* m_edPortName;
    QLineEdit* m_edTopLogoNo;
    QLineEdit* m_edBottomLogoNo;
    QButtonGroup* m_grRange;
    QButtonGroup* m_grHeader;
    QButtonGroup* m_grQuality;
    QButtonGroup* m_grBottomEnable;
    QButtonGroup* m_grTopEnable;
    QButtonGroup* m_grPowerOn;
    QPushButton* m_btnPrint;
    QPushButton* m_btnSetLogo;
    QPushButton* m_btnTest;
    QGroupBox* m_pQualityGroup;
    QGroupBox* m_pHeaderGroup;
    QGroupBox* m_pDetails;
    QLabel* m_pNameLabel;
    QLabel* m_pPortLabel;
    QRadioButton* m_radio[9];
};
