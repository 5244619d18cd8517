// CTavroToolApp: the application object. InitInstance points the
// application profile at the INI file named after the program in the working
// directory and runs the main connection dialog as the main window; the
// program ends when that dialog closes.
#pragma once

#include "wintypes.h"

#include <climits>
#include <string>

class CTavroToolDlg;

class CTavroToolApp {
public:
    CTavroToolApp() = default;
    virtual ~CTavroToolApp() = default;
    CTavroToolApp(const CTavroToolApp&) = delete;
    CTavroToolApp& operator=(const CTavroToolApp&) = delete;

    // Runs the main dialog; always FALSE, so the program ends afterwards.
    // Needs the QApplication.
    virtual BOOL InitInstance();

    char m_szCurDir[PATH_MAX] = {};     // working directory read at start
    std::string m_strProfileName;       // the INI file every profile call uses
    BOOL m_bLogoLoaded = FALSE;         // the last reload of LOGO loaded a picture
    CTavroToolDlg* m_pMainWnd = nullptr; // the main dialog while it runs
};

extern CTavroToolApp theApp;
extern CTavroToolApp* g_pApp;

// The profile file name for an executable: its base name without the
// extension, followed by ".INI".
std::string ProfileFileNameFor(const std::string& executablePath);
