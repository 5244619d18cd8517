// CSelect: the function menu run after each OK of the main dialog. It builds
// the connection summary texts that the tools show and runs the tools on the
// connection that the main dialog prepared in g_Ports, recording in
// g_Ports.m_byFunction which one is in use.
#pragma once

#include "tavrodialog.h"

#include <QString>
#include <memory>

class CPorts;
class QPushButton;

constexpr int IDD_SELECT = 103;
constexpr int IDC_LOGO_DOWNLOAD = 1007;
constexpr int IDC_USER_SETUP = 1012;
constexpr int IDC_FIRMWARE_DOWNLOAD = 1017;
constexpr int IDC_BACK = 1021;

// Connection summaries, rebuilt each time the menu opens: the full text (read
// by the firmware dialogs and the Advanced logo page) and the brief one (read
// by the user setup).
extern QString g_strConnInfo;
extern QString g_strConnBrief;

// The summary texts of a connection: returns the full text and stores the
// brief one in *brief.
QString BuildConnectionText(const CPorts& ports, QString* brief);

// Runs a tool dialog created on the heap and deletes it when it has ended.
// The dialog's destructor stops and joins the threads it started, so
// nothing of the dialog outlives this call.
template <class Dlg, class... Args>
int RunHeapDialog(Args&&... args)
{
    std::unique_ptr<Dlg> dlg(new Dlg(std::forward<Args>(args)...));
    return dlg->exec();
}

class CSelect : public CTavroDialog {
public:
    explicit CSelect(QWidget* parent = nullptr);
    ~CSelect() override;

    void OnBnClickedLogoDownload();
    void OnBnClickedUserSetup();
    void OnBnClickedFirmwareDownload();
    void OnBnClickedBack();

    // Rebuilds the logo list g_LogoList from the profile section LOGO: keys
    // "Logofile1", "Logofile2", ... until the first path that does not load.
    // Sets the application's m_bLogoLoaded; returns the number loaded.
    int ReloadStoredLogos();

protected:
    void OnInitDialog() override;

    // The tools. Each runs its dialogs modally and returns when they closed.
    virtual void RunLogoSheet();
    virtual void RunUserSetup();
    virtual void RunFirmwareDownload();

private:
    struct LogoState;
    std::unique_ptr<LogoState> m_pLogo;

    QPushButton* m_btnLogo;
    QPushButton* m_btnUserSetup;
    QPushButton* m_btnFirmware;
    QPushButton* m_btnBack;
};
