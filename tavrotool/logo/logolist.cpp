/*
 * Holds the state the pages of the logo tool share: the rows in g_LogoList, the counts, selections
 * and conversion options. It also makes the texts the pages show for counts, sizes and refused
 * pictures. ResetLogoOptions sets the options for one model at the start of a run. The text
 * helpers only format numbers, and choose Korean or English by the active message table.
 */
#include "logolist.h"

#include "messages.h"
#include "msgbox.h"

#include <algorithm>
#include <cstdint>
#include <limits>

CLogoList g_LogoList;

int g_nSelImage = -1;
int g_nActivePage = -1;
int g_nNvCapacityKB = 384;
int g_nImageCount = 0;
int g_nTotalImageBytes = 0;
int g_nSendCount = -1;
int g_anUploadOrder[LOGO_MAX_IMAGES] = {};
int g_nRefusedCount = 0;
int g_anRefused[LOGO_MAX_IMAGES] = {};
int g_anAutoCenter[256] = {};
// The conversion reads these before the pages first set them (the stored
// list is sized when the tool opens): start from the wide model's values.
int g_nMaxPrintDots = 512;
int g_nThreshold = 128;
BOOL g_bGrayPrint = FALSE;
BOOL g_bStarEmulation = FALSE;

void CLogoList::ClearRows()
{
    m_astrNo.clear();
    m_astrName.clear();
    m_astrSize.clear();
    m_astrPath.clear();
}

int LogoPrintDotsForModel(int modelIndex)
{
    // Only model index 2 gets the narrower 384-dot print width; every other index gets 512.
    constexpr int modelTavro61 = 2;
    return modelIndex == modelTavro61 ? 384 : 512;
}

void ResetLogoOptions(int modelIndex)
{
    g_nMaxPrintDots = LogoPrintDotsForModel(modelIndex);
    g_nThreshold = 128;
    g_bGrayPrint = FALSE;
    g_bStarEmulation = FALSE;
}

int CLogoList::TotalBytes() const
{
    // Sizes are summed in 64 bits and clamped into int, so many large rows cannot overflow. A size
    // text that does not parse adds 0, since toInt returns 0 on failure.
    std::int64_t total = 0;
    for (const QString& size : m_astrSize)
        total += size.trimmed().toInt();
    return static_cast<int>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max()));
}

QString LogoCountText(int count)
{
    // The count is shown against the fixed limit of 255 images.
    return QString::asprintf("%3d / 255", count);
}

QString LogoSizeText(long totalBytes, int capacityKB)
{
    // Kilobytes round up: 1025 bytes gives 2, 1024 gives 1, and 0 gives 0.
    const long kb = totalBytes / 1024 + (totalBytes % 1024 ? 1 : 0);
    return QString::asprintf("%3ld / %3d KByte", kb, capacityKB);
}

QString LogoEmptySizeText(int capacityKB)
{
    return QString::asprintf("  0 / %3d KByte", capacityKB);
}

QString LogoFileName(const QString& path)
{
    // Only '/' separates, so a path with backslashes alone is returned whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString LogoRefusalText(LogoRefusal why, const QString& name, int width, int height)
{
    // The language follows the active message table: Korean only while g_pMsg points at the Korean
    // table.
    const bool korean = g_pMsg == g_strMsgKor;
    switch (why) {
    case LogoRefusal::TooManyPixels:
        return (korean ? QStringLiteral("이미지가 너무 커서 읽을 수 없습니다 (%1 x %2 픽셀).\r\n(%3)")
                       : QStringLiteral("Image is too large to load (%1 x %2 pixels).\r\n(%3)"))
            .arg(width)
            .arg(height)
            .arg(name);
    case LogoRefusal::ZeroWidth:
        return (korean ? QStringLiteral("로고 최대 폭이 %1 도트입니다.\r\n1 ~ 512 도트로 설정하십시오.")
                       : QStringLiteral("The maximum logo width is %1 dots.\r\nSet a width of 1 to 512 dots."))
            .arg(width);
    case LogoRefusal::ZeroHeight:
        return (korean ? QStringLiteral("이미지의 높이가 너무 낮아 변환할 수 없습니다.\r\n"
                                        "폭 %1 도트로 줄이면 높이가 1 도트 미만입니다.\r\n(%2)")
                       : QStringLiteral("Image is too flat to convert:\r\n"
                                        "scaled to %1 dots width it is less than one dot high.\r\n(%2)"))
            .arg(width)
            .arg(name);
    case LogoRefusal::TooLarge:
        return (korean ? QStringLiteral("이미지가 너무 커서 변환할 수 없습니다 (크기 조정 후 %1 x %2 도트).\r\n(%3)")
                       : QStringLiteral("Image is too large to convert (%1 x %2 dots after scaling).\r\n(%3)"))
            .arg(width)
            .arg(height)
            .arg(name);
    case LogoRefusal::LineBreak:
        return (korean ? QStringLiteral("파일 이름에 줄 바꿈이 있어 이미지 목록에 저장할 수 없습니다.\r\n(%1)")
                       : QStringLiteral("The file name holds a line break and cannot be kept in the image list.\r\n(%1)"))
            .arg(name);
    // None and NotLoaded fall through to an empty text, and ShowLogoRefusal shows nothing for an
    // empty text.
    case LogoRefusal::None:
    case LogoRefusal::NotLoaded:
        break;
    }
    return QString();
}

void ShowLogoRefusal(LogoRefusal why, const QString& name, int width, int height)
{
    const QString text = LogoRefusalText(why, name, width, height);
    if (!text.isEmpty())
        TavroMessageBox(text, MB_ICONWARNING);
}
