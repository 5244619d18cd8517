/*
 * Keeps the logo list g_LogoList and its totals in step with the pictures the user adds or removes
 * and with the LOGO section of the profile. AddImage checks a picture's path, size and scaled
 * raster, and estimates its NV bytes against g_nNvCapacityKB. It then picks a number with
 * TakeNumber and appends a row to all four string arrays. Numbers that RemoveImage frees go to the
 * pool m_anFree, read from m_nFreeNext up to m_nFreeCount; numbers of refused stored pictures wait
 * in g_anRefused until AdoptRefusedNumbers moves them into the pool. ReadLogoSection and
 * WriteLogoSection map the list to numbered Logofile keys.
 */
#include "process.h"

#include "ini.h"
#include "logging.h"
#include "messages.h"
#include "msgbox.h"
#include "pictureloader.h"

#include <QApplication>
#include <QFileDialog>

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

namespace {

// Stop icon of the message boxes (the exclamation icon is MB_ICONWARNING).
constexpr unsigned LOGO_MB_ICONSTOP = 0x10;

const char* const LOGO_SECTION = "LOGO";

// LogoKey(3) gives "Logofile3"; ReadLogoSection reads these keys from 1 upward.
std::string LogoKey(int n)
{
    return "Logofile" + std::to_string(n);
}

CProcess::FileChooser& Chooser()
{
    // A function-local static shared by every CProcess, so SetFileChooser affects all of them.
    static CProcess::FileChooser chooser;
    return chooser;
}

bool ChooseWithDialog(QStringList& files)
{
    files = QFileDialog::getOpenFileNames(
        QApplication::activeWindow(), QString(), QString(),
        QStringLiteral("Image (*.bmp,*.jpg,*.png,*.gif,*.tiff) (*.bmp *.jpg *png *.gif *.tiff);;"
                       "All Files(*.*) (*)"));
    // The dialog returns nothing when it is cancelled.
    return !files.isEmpty();
}

bool NumberInUse(int number)
{
    // A linear search over every row, reading each number back from the row's No. text.
    for (int row = 0; row < g_LogoList.Rows(); ++row)
        if (LogoRowNumber(row) == number)
            return true;
    return false;
}

} // namespace

int LogoRowNumber(int row)
{
    if (row < 0 || row >= g_LogoList.Rows())
        return 0;
    // toInt gives 0 for text that is not a number, so such a row counts as holding no number.
    return g_LogoList.m_astrNo.at(row).trimmed().toInt();
}

CProcess::CProcess()
{
    // Each CProcess that is constructed resets these program-wide values; the NV capacity starts
    // at 384 KB.
    g_nNvCapacityKB = 384;
    g_nSelImage = -1;
    g_nActivePage = -1;
    g_nSendCount = -1;
}

CProcess::~CProcess() = default;

void CProcess::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CProcess::Reset()
{
    m_nCount = 0;
    m_nTotalBytes = 0;
    m_nFreeNext = 0;
    m_nFreeCount = 0;
    m_nRefused = 0;
    // Reset empties both this object's free pool and the global refused list.
    std::fill(std::begin(m_anFree), std::end(m_anFree), 0);
    g_nRefusedCount = 0;
    std::fill(std::begin(g_anRefused), std::end(g_anRefused), 0);
}

void CProcess::CountRows()
{
    m_nCount = g_LogoList.Rows();
}

bool CProcess::PendingFree(int number) const
{
    for (int i = m_nFreeNext; i < m_nFreeCount; ++i)
        if (m_anFree[i] == number)
            return true;
    return false;
}

void CProcess::AppendFree(int number)
{
    // Numbers outside 1..255, numbers already waiting and numbers still listed are ignored, so the
    // pool never holds duplicates.
    if (number < 1 || number > LOGO_MAX_IMAGES || PendingFree(number) || NumberInUse(number))
        return;
    // Drop the entries already handed out, so the pool holds only free
    // numbers, each once: it can never hold more than 255.
    if (m_nFreeNext > 0) {
        // Example: with m_nFreeNext 2 and m_nFreeCount 5, entries 2..4 move to 0..2, slots 3..4
        // are zeroed and the pool holds three numbers from index 0.
        const int left = m_nFreeCount - m_nFreeNext;
        std::copy(m_anFree + m_nFreeNext, m_anFree + m_nFreeCount, m_anFree);
        std::fill(m_anFree + left, m_anFree + m_nFreeCount, 0);
        m_nFreeCount = left;
        m_nFreeNext = 0;
    }
    if (m_nFreeCount < LOGO_MAX_IMAGES)
        m_anFree[m_nFreeCount++] = number;
}

BOOL CProcess::SortFreeNumbers()
{
    // An exchange sort over the whole pool from index 0. Slots before m_nFreeNext hold 0 because
    // TakeNumber clears them, so they stay in front and m_nFreeNext lands on the smallest waiting
    // number.
    for (int i = 0; i < m_nFreeCount; ++i)
        for (int j = i + 1; j < m_nFreeCount; ++j)
            if (m_anFree[i] > m_anFree[j])
                std::swap(m_anFree[i], m_anFree[j]);
    return TRUE;
}

BOOL CProcess::AdoptRefusedNumbers()
{
    // Refused numbers enter the pool only here. AppendFree drops any that a listed row has taken
    // meanwhile, and the refused list is then emptied.
    if (g_nRefusedCount > 0) {
        for (int i = 0; i < g_nRefusedCount && i < LOGO_MAX_IMAGES; ++i)
            AppendFree(g_anRefused[i]);
        SortFreeNumbers();
        g_nRefusedCount = 0;
        std::fill(std::begin(g_anRefused), std::end(g_anRefused), 0);
    }
    return TRUE;
}

// A stored picture that is not listed leaves its number free for a new one.
void CProcess::ReleaseStoredNumber(int number)
{
    // The refused list takes at most 255 numbers, each only once; further ones are dropped.
    if (number < 1 || number > LOGO_MAX_IMAGES || g_nRefusedCount >= LOGO_MAX_IMAGES)
        return;
    for (int i = 0; i < g_nRefusedCount; ++i)
        if (g_anRefused[i] == number)
            return;
    g_anRefused[g_nRefusedCount++] = number;
}

int CProcess::TakeNumber(int given)
{
    int number;
    // The pool is used first, in order from m_nFreeNext; once its last entry is taken, both
    // indices return to 0.
    if (m_nFreeCount > 0) {
        number = m_anFree[m_nFreeNext];
        m_anFree[m_nFreeNext] = 0;
        if (++m_nFreeNext >= m_nFreeCount)
            m_nFreeNext = m_nFreeCount = 0;
    } else if (given > 0) {
        number = given;
    } else {
        // For a new file (given 0) the count already includes the new row: with three rows listed,
        // m_nCount is 4 when this runs.
        number = m_nCount;
    }
    if (number >= 1 && number <= LOGO_MAX_IMAGES && !NumberInUse(number))
        return number;
    // The count can name a listed number when the rows left gaps the pool
    // does not know of: take the lowest number that is neither listed nor
    // waiting in the pool.
    for (int n = 1; n <= LOGO_MAX_IMAGES; ++n)
        if (!NumberInUse(n) && !PendingFree(n))
            return n;
    // When every number is either listed or waiting, a waiting one is taken even though it stays
    // in the pool.
    for (int n = 1; n <= LOGO_MAX_IMAGES; ++n)
        if (!NumberInUse(n))
            return n;
    return number;
}

BOOL CProcess::AddImage(int number, const QString& path)
{
    // Both this object's count and the shared list must be below 255 rows.
    if (m_nCount >= LOGO_MAX_IMAGES || g_LogoList.Rows() >= LOGO_MAX_IMAGES) {
        ShowMsg(MSG_TOO_MANY_FILES);
        return FALSE;
    }
    const QString name = LogoFileName(path);
    int w = 0;
    int h = 0;
    // The path must fit the LOGO section, or the picture drops out of the
    // list at the next start.
    const LogoRefusal read = !CIniProfile::CanStore(path.toStdString()) ? LogoRefusal::LineBreak
                                                                        : ReadPictureSize(path, &w, &h);
    if (read != LogoRefusal::None) {
        ShowLogoRefusal(read, name, w, h);
        // A refused stored picture gives back its number; for a new file (number 0)
        // ReleaseStoredNumber ignores the call.
        ReleaseStoredNumber(number);
        return FALSE;
    }

    // The picture must survive the conversion at the print width.
    const int limit = g_nMaxPrintDots;
    int scaledW = 0;
    int scaledH = 0;
    LogoRefusal refusal = CBmp2NV::PlanScale(w, h, limit, &scaledW, &scaledH);
    if (refusal == LogoRefusal::ZeroWidth) {
        ShowLogoRefusal(refusal, name, limit, 0);
    } else if (refusal == LogoRefusal::ZeroHeight) {
        ShowLogoRefusal(refusal, name, limit, 0);
    } else if (!CBmp2NV::FitsWorkRaster(scaledW, scaledH) ||
               (g_bGrayPrint && !CBmp2NV::FitsGrayRaster(scaledW, scaledH))) {
        refusal = LogoRefusal::TooLarge;
        // The reported size is rounded up to multiples of 8 dots: 1001 x 50 is shown as 1008 x 56.
        ShowLogoRefusal(refusal, name, (scaledW + 7) / 8 * 8, (scaledH + 7) / 8 * 8);
    }
    if (refusal != LogoRefusal::None) {
        ReleaseStoredNumber(number);
        return FALSE;
    }

    m_nCount += 1;
    // The listed sizes, not a running figure of this object: the gray option
    // changes them while the list is shown.
    m_nTotalBytes = g_LogoList.TotalBytes();

    // Size estimate: the mono raster (without centring) at the print width.
    int width = w;
    int height = h;
    if (w > limit) {
        width = limit;
        // Example: a 1000x600 picture at a limit of 576 becomes 576 x 345, since 600*576/1000 =
        // 345.6 is truncated. The 64-bit product keeps large pictures from overflowing int.
        height = static_cast<int>(static_cast<std::int64_t>(h) * limit / w);
    }
    // The height is rounded up to bytes and multiplied by the width rounded up to 8 dots: 576x345
    // gives 44 * 576 = 25344 bytes. Gray print counts four times that, 101376.
    int size = ((height + 7) / 8) * ((width + 7) / 8 * 8);
    if (g_bGrayPrint)
        size *= 4;

    // Compared in 64 bits against the capacity in bytes; 384 KB is 393216.
    if (static_cast<std::int64_t>(m_nTotalBytes) + size > static_cast<std::int64_t>(g_nNvCapacityKB) * 1024) {
        m_nCount -= 1;
        // A new file gets the capacity message. A stored picture is counted in m_nRefused and
        // gives back its number, and only the first refusal since Reset warns.
        if (number <= 0) {
            ShowMsg(MSG_NV_AREA_TOO_SMALL);
        } else {
            m_nRefused += 1;
            ReleaseStoredNumber(number);
            if (m_nRefused == 1)
                ShowMsg(MSG_LOGGED_IMAGE_INCORRECT2, MB_ICONWARNING);
        }
        return FALSE;
    }

    // Room for the new row in all four arrays first, so that they never
    // differ in length.
    try {
        const qsizetype rows = g_LogoList.m_astrNo.size() + 1;
        g_LogoList.m_astrNo.reserve(rows);
        g_LogoList.m_astrName.reserve(rows);
        g_LogoList.m_astrSize.reserve(rows);
        g_LogoList.m_astrPath.reserve(rows);
    } catch (const std::bad_alloc&) {
        // No reserve has appended anything yet, so undoing the count restores the state from
        // before the call.
        m_nCount -= 1;
        ShowMsg(MSG_OUT_OF_MEMORY, LOGO_MB_ICONSTOP);
        return FALSE;
    }

    const int logo = TakeNumber(number);
    // The number is right-aligned in three columns and the size in fifteen; LogoRowNumber and
    // RemoveImage read them back after trimming.
    m_strNo = QString::asprintf("%3d", logo);
    m_strSize = QString::asprintf("%15d", size);
    m_strName = name;
    m_strPath = path;
    m_nTotalBytes += size;
    m_strCountText = LogoCountText(m_nCount);
    m_strSizeText = LogoSizeText(m_nTotalBytes, g_nNvCapacityKB);

    g_LogoList.m_astrNo.append(m_strNo);
    g_LogoList.m_astrName.append(m_strName);
    g_LogoList.m_astrSize.append(m_strSize);
    g_LogoList.m_astrPath.append(m_strPath);
    // The shared total and the list's texts follow this object so that other pages see the new
    // row.
    g_nTotalImageBytes = m_nTotalBytes;
    g_LogoList.m_strCountText = m_strCountText;
    g_LogoList.m_strSizeText = m_strSizeText;
    return TRUE;
}

BOOL CProcess::AddFiles()
{
    QStringList files;
    const FileChooser& chooser = Chooser();
    // A chooser set through SetFileChooser takes the place of the file dialog.
    const bool accepted = chooser ? chooser(files) : ChooseWithDialog(files);
    // Cancel is not a failure: TRUE is returned with nothing added.
    if (!accepted)
        return TRUE;
    if (files.isEmpty()) {
        m_strPath.clear();
        qCDebug(lcTavroTool, "No files were selected!");
        return FALSE;
    }
    // Files after the first refused one are not tried.
    for (const QString& path : files)
        if (!AddImage(0, path))
            break;
    return TRUE;
}

BOOL CProcess::RemoveImage(int number)
{
    // Starting from the listed sizes keeps the total right even when the number is not listed.
    m_nTotalBytes = g_LogoList.TotalBytes();
    int row = -1;
    for (int r = 0; r < g_LogoList.Rows(); ++r)
        if (LogoRowNumber(r) == number) {
            row = r;
            break;
        }
    if (row >= 0) {
        m_nCount = std::max(m_nCount - 1, 0);
        // The size is read back from the row's padded Size text; neither the count nor the total
        // goes below 0.
        const int size = g_LogoList.m_astrSize.at(row).trimmed().toInt();
        m_nTotalBytes = std::max(m_nTotalBytes - size, 0);
        g_LogoList.m_astrNo.removeAt(row);
        g_LogoList.m_astrName.removeAt(row);
        g_LogoList.m_astrSize.removeAt(row);
        g_LogoList.m_astrPath.removeAt(row);
        // The number goes to the pool only after its row is gone, since AppendFree ignores listed
        // numbers.
        AppendFree(number);
        m_strCountText = LogoCountText(m_nCount);
        m_strSizeText = LogoSizeText(m_nTotalBytes, g_nNvCapacityKB);
        g_LogoList.m_strCountText = m_strCountText;
        g_LogoList.m_strSizeText = m_strSizeText;
    }
    g_nTotalImageBytes = m_nTotalBytes;
    SortFreeNumbers();
    return TRUE;
}

int CProcess::LoadStoredList()
{
    Reset();
    g_anAutoCenter[0] = 0;
    const QStringList paths = ReadLogoSection();
    int n = 0;
    for (const QString& path : paths) {
        int w, h;
        // AddImage checks the picture again and may still refuse one that reads here; that picture
        // is then not listed but still counts in n.
        if (ReadPictureSize(path, &w, &h) != LogoRefusal::None)
            break;
        ++n;
        g_nImageCount = n;
        g_anAutoCenter[0] = n;
        // With the pool emptied by Reset, key number n becomes the logo number unless a listed row
        // already holds it.
        AddImage(n, path);
    }
    return n;
}

void CProcess::ReloadStoredList()
{
    const QStringList paths = ReadLogoSection();
    // There is no Reset here; every key is tried, and a picture that fails still uses up its
    // number.
    for (int i = 0; i < paths.size(); ++i) {
        g_nImageCount = i + 1;
        AddImage(i + 1, paths.at(i));
    }
}

QStringList ReadLogoSection()
{
    QStringList paths;
    CIniProfile& profile = AppProfile();
    for (int n = 1; n <= LOGO_MAX_IMAGES; ++n) {
        const std::string value = profile.GetProfileString(LOGO_SECTION, LogoKey(n));
        // An empty value ends the list, so a gap in the numbering hides every key after it.
        if (value.empty())
            break;
        paths.append(QString::fromStdString(value));
    }
    return paths;
}

bool WriteLogoSection(const QStringList& paths)
{
    CIniProfile& profile = AppProfile();
    bool ok = true;
    // At most 255 paths are written; any extra ones are dropped.
    const int count = static_cast<int>(std::min<qsizetype>(paths.size(), LOGO_MAX_IMAGES));
    for (int i = 0; i < count; ++i) {
        const std::string value = paths.at(i).toStdString();
        // Each write is attempted even after a failure; ok records whether all of them succeeded.
        ok = profile.WriteProfileString(LOGO_SECTION, LogoKey(i + 1).c_str(), value.c_str()) && ok;
    }
    // Remove every numbered key above the new count, also those that no
    // reader reached (they would otherwise join the list once the keys
    // before them are filled again).
    for (const std::string& key : profile.GetSectionKeys(LOGO_SECTION)) {
        // A key of eight characters or fewer cannot be the prefix followed by digits.
        if (key.size() <= 8)
            continue;
        std::string prefix = key.substr(0, 8);
        // The prefix is compared without case, so a key such as LOGOFILE7 is removed too.
        std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
        if (prefix != "logofile")
            continue;
        const std::string digits = key.substr(8);
        // Only keys of at most nine digits go on, so stoi cannot overflow: 999999999 fits an int.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        // Keys numbered above count are removed by writing a null value.
        if (std::stoi(digits) > count)
            ok = profile.WriteProfileString(LOGO_SECTION, key.c_str(), nullptr) && ok;
    }
    g_anAutoCenter[0] = count;
    return ok;
}
