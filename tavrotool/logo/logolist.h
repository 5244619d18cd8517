// The logo list shared by the pages of the logo tool, and the tool's globals.
#pragma once

#include "bmp2nv.h"
#include "wintypes.h"

#include <QString>
#include <QStringList>

constexpr int LOGO_MAX_IMAGES = 255;

// The list of pictures to store in the printer's NV graphics memory. Row i is
// element i of the four row arrays.
struct CLogoList {
    QStringList m_astrNo;   // logo number, "%3d"
    QStringList m_astrName; // file name
    QStringList m_astrSize; // estimated raster bytes, "%15d"
    QStringList m_astrPath; // full path of the picture file
    QStringList m_astrPrint; // print selection of the print page
    QString m_strCountText; // "%3d / 255"
    QString m_strSizeText;  // "%3ld / %3d KByte"

    int Rows() const { return static_cast<int>(m_astrNo.size()); }
    // Sum of the Size column: the raster bytes of the listed images in the
    // current mode (mono or gray), the one measure of how full the list is.
    int TotalBytes() const;
    // Empties the four row arrays (the print selection and the texts stay).
    void ClearRows();
};

extern CLogoList g_LogoList;

extern int g_nSelImage;         // selected row of the list pages, -1 none
extern int g_nActivePage;       // list page activated or left last: 0, 1, 2; -1 none
extern int g_nNvCapacityKB;     // NV graphics capacity in KB
extern int g_nImageCount;       // rows read from the profile / images begun by an upload
extern int g_nTotalImageBytes;  // total raster bytes of the list
extern int g_nSendCount;        // images of an upload or print, -1 none
extern int g_anUploadOrder[LOGO_MAX_IMAGES]; // rows in ascending logo number
extern int g_nRefusedCount;     // numbers in g_anRefused
extern int g_anRefused[LOGO_MAX_IMAGES];     // numbers of refused stored images, to be reused
extern int g_anAutoCenter[256]; // [0]: LOGO keys known in the profile; [r + 1]: row r centred
extern int g_nMaxPrintDots;     // maximum printable logo width in dots
extern int g_nThreshold;        // black/white threshold 0..255, 128 neutral
extern BOOL g_bGrayPrint;       // four-level rasters, sizes x 4
extern BOOL g_bStarEmulation;   // ESC before the NV commands

// Maximum printable width of a model: 384 dots for model index 2, else 512.
int LogoPrintDotsForModel(int modelIndex);
// Start values of the conversion options for one run of the logo tool.
void ResetLogoOptions(int modelIndex);

// "%3d / 255" of the count.
QString LogoCountText(int count);
// "%3ld / %3d KByte" of the used kilobytes (rounded up) and the capacity.
QString LogoSizeText(long totalBytes, int capacityKB);
// "  0 / %3d KByte": the size text of an emptied list.
QString LogoEmptySizeText(int capacityKB);

// File name of a path: the text after the last '/' (the whole path without one).
QString LogoFileName(const QString& path);

// Message for a picture refused by the converter's limits (empty for
// LogoRefusal::None and NotLoaded, which show nothing):
//   TooManyPixels: width x height of the picture;
//   ZeroWidth:     width is the maximum print width;
//   ZeroHeight:    width is the width the picture was scaled to;
//   TooLarge:      width x height of the raster.
QString LogoRefusalText(LogoRefusal why, const QString& name, int width, int height);
// Shows that message with the exclamation icon (nothing for an empty text).
void ShowLogoRefusal(LogoRefusal why, const QString& name, int width, int height);
