// CPage3Upload: the "Upload Image" page. Its Upload button stores every
// listed picture in the printer's NV graphics memory with one FS q
// definition (through CPrograss), or erases them all when the list is
// empty. The page opens the link for the command and closes it again.
#pragma once

#include "logolistpage.h"

#include <QString>

class CLogoLink;
class CTavroToolApp;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

constexpr int IDD_PAGE3_UPLOAD = 131;
constexpr int IDC_UPLOAD_LIST_LABEL = 1057;
constexpr int IDC_UPLOAD = 1023;
constexpr int IDC_PRINTER_DETAILS = 1024;
constexpr int IDC_PRINTER_NAME_LABEL = 1025;
constexpr int IDC_PORT_NAME_LABEL = 1026;
constexpr int IDC_UPLOAD_PORT_NAME = 1076;
constexpr int IDC_UPLOAD_PRINTER_NAME = 1077;

class CPage3Upload : public CLogoListPage {
public:
    CPage3Upload();
    ~CPage3Upload() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void OnUpload();
    BOOL CheckPrinter(CLogoLink& link);

    BOOL m_bToFile = FALSE;
    QString m_strPrinterName;
    QString m_strPortName;
    CTavroToolApp* m_pApp = nullptr;

protected:
    void OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;

private:
    // Opens and prepares the link (the table of the upload, or of the erase
    // when erase is set); false after a failure, which it has shown.
    bool OpenForUpload(CLogoLink& link, bool erase);
    void Upload(CLogoLink& link);
    void EraseAll(CLogoLink& link);

    QPushButton* m_btnUpload;
    QGroupBox* m_pDetails;
    QLabel* m_pNameLabel;
    QLabel* m_pPortLabel;
    QLineEdit* m_edPrinterName;
    QLineEdit* m_edPortName;
};
