/*
 * Builds the rig for the logo sheet tests. The constructor resets the application and logo list
 * globals, points the profile at a temporary folder, hooks delays so pause lengths are recorded,
 * and connects the ports. For a printer link that is a printer double carrying the NV logo
 * handler; for File it is a prompt that always answers with a fixed output path. List fills the
 * logo list through CProcess, OpenSheet creates and shows the property sheet, and Go switches
 * pages while pumping events. The destructor rejects the sheet before closing the ports and
 * stopping the printer.
 */
#include "logosheetrig.h"

#include "bmplogodlg.h"
#include "ini.h"
#include "logolink.h"
#include "logolist.h"
#include "myproperty.h"
#include "ports.h"
#include "process.h"
#include "tavrotool.h"

#include <QCoreApplication>
#include <QImage>

namespace {

// Serial and File both map to Serial. The constructor returns before using the mapping for File,
// and RigLinkName names File itself.
PrinterLink PrinterLinkOf(RigLink link)
{
    switch (link) {
    case RigLink::Usb: return PrinterLink::Usb;
    case RigLink::Parallel: return PrinterLink::Parallel;
    case RigLink::Tcp: return PrinterLink::Tcp;
    case RigLink::Serial:
    case RigLink::File: break;
    }
    return PrinterLink::Serial;
}

} // namespace

const char* RigLinkName(RigLink link)
{
    return link == RigLink::File ? "file" : PrinterLinkName(PrinterLinkOf(link));
}

CLogoPage* PageOf(CMyProperty& sheet, int i)
{
    return sheet.GetPage(i);
}

int PageCount(CMyProperty& sheet)
{
    return sheet.GetPageCount();
}

LogoRig::LogoRig(RigLink link, int model) : m_link(link)
{
    UsePlainStyle();
    AppProfile().SetPath(dir.file("TavroTool.INI"));
    g_pApp = &theApp;
    theApp.m_bLogoLoaded = FALSE;
    g_LogoList.ClearRows();
    g_LogoList.m_astrPrint.clear();
    g_LogoList.m_strCountText.clear();
    g_LogoList.m_strSizeText.clear();
    for (int& v : g_anAutoCenter)
        v = 0;
    g_nTotalImageBytes = 0;
    g_nImageCount = 0;
    g_nResampleWidth = 512;
    g_bLogoToFile = FALSE;
    ResetLogoOptions(model);

    // Pauses are pushed under the mutex because they may come from another thread. onSleep runs
    // after the lock is released, so it may call Sleeps(), which takes the same non-recursive
    // mutex.
    m_delay = std::make_unique<ScopedDelayHook>([this](int ms) {
        {
            std::lock_guard<std::mutex> lock(m_sleepMutex);
            m_sleeps.push_back(ms);
        }
        if (onSleep)
            onSleep(ms);
    });

    // Any earlier connection is closed before the ports are set up for this model.
    g_Ports.Close();
    SetUpPorts(g_Ports, model, FUNC_LOGO);
    g_Ports.m_hNotifyWnd = nullptr;
    tree = std::make_unique<MockDeviceTree>();
    handler = std::make_shared<NvLogoHandler>();
    // The File link counts prompts, answers each with outFile and returns before any printer
    // double exists. printer stays null, so Received() returns empty bytes.
    if (link == RigLink::File) {
        outFile = dir.file("logo.prn");
        m_prompt = std::make_unique<ScopedFileNamePrompt>([this](QString* name) {
            ++filePrompts;
            *name = QString::fromStdString(outFile);
            return true;
        });
        g_Ports.m_strPort = QStringLiteral("FILE");
        return;
    }
    const PrinterLink printerLink = PrinterLinkOf(link);
    printer = std::make_unique<PrinterDouble>(TransportOf(printerLink));
    // The handler is attached before Start so it sees every byte from the first one.
    printer->AddHandler(handler);
    printer->Start();
    PointPortsAt(g_Ports, printerLink, model, *printer, *tree);
}

LogoRig::~LogoRig()
{
    // The sheet is rejected and destroyed while the ports and the printer still exist.
    if (m_sheet) {
        m_sheet->reject();
        m_sheet.reset();
    }
    g_Ports.Close();
    g_Ports.m_hNotifyWnd = nullptr;
    if (printer)
        printer->Stop();
    g_LogoList.ClearRows();
    g_bLogoToFile = FALSE;
    theApp.m_bLogoLoaded = FALSE;
}

std::string LogoRig::Picture(const std::string& name, int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each channel depends on x, y and seed modulo 256, so different seeds give different
            // pixel data.
            const int v = (x * 7 + y * 13 + seed * 31) % 256;
            img.setPixel(x, y, qRgb(v, (v * 3 + seed) % 256, (255 - v)));
        }
    const std::string path = dir.file(name);
    img.save(QString::fromStdString(path), "PNG");
    return path;
}

// CountRows and the current byte total prime the process with what is already listed, so capacity
// checks include it. Number 0 adds each path as a new file. Refusals are not reported to the
// caller.
void LogoRig::List(const std::vector<std::string>& paths)
{
    CProcess process;
    process.CountRows();
    process.m_nTotalBytes = g_nTotalImageBytes;
    for (const std::string& p : paths)
        process.AddImage(0, QString::fromStdString(p));
    theApp.m_bLogoLoaded = TRUE;
}

CMyProperty& LogoRig::OpenSheet()
{
    m_sheet = std::make_unique<CMyProperty>(QStringLiteral("TAVROSet : Quilo Image Logo Setup"));
    AddLogoPages(*m_sheet);
    m_sheet->show();
    // Processing events lets the show and layout finish before tests touch the pages.
    QCoreApplication::processEvents();
    return *m_sheet;
}

bool LogoRig::Go(int i)
{
    const bool ok = m_sheet->SetActivePage(i);
    QCoreApplication::processEvents();
    return ok;
}

Bytes LogoRig::Received() const
{
    return printer ? printer->Recorder().Received() : Bytes();
}

std::vector<int> LogoRig::Sleeps() const
{
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    return m_sleeps;
}
