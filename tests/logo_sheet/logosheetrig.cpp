#include "logosheetrig.h"

#include "bmplogodlg.h"
#include "ini.h"
#include "logolink.h"
#include "logolist.h"
#include "myproperty.h"
#include "ports.h"
#include "process.h"
#include "socklane.h"
#include "tavrotool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyle>
#include <chrono>
#include <thread>

bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<QString> BoxTexts(const MessageBoxRecorder& rec)
{
    std::vector<QString> out;
    for (const MessageBoxRecord& r : rec.Records())
        out.push_back(r.text);
    return out;
}

const char* RigLinkName(RigLink link)
{
    switch (link) {
    case RigLink::Serial: return "serial";
    case RigLink::Usb: return "usb";
    case RigLink::Parallel: return "parallel";
    case RigLink::Tcp: return "tcp";
    case RigLink::File: return "file";
    }
    return "";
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
    // The plain style draws progress bars on the calling thread.
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Windows"));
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

    m_delay = std::make_unique<ScopedDelayHook>([this](int ms) {
        {
            std::lock_guard<std::mutex> lock(m_sleepMutex);
            m_sleeps.push_back(ms);
        }
        if (onSleep)
            onSleep(ms);
    });

    g_Ports.Close();
    g_Ports.m_nModel = model;
    g_Ports.m_byFunction = FUNC_LOGO;
    g_Ports.m_nBaud = 115200;
    g_Ports.m_nDataBits = 8;
    g_Ports.m_nParity = PARITY_NONE;
    g_Ports.m_nStopBits = STOPBITS_ONE;
    g_Ports.m_nFlow = FLOW_NONE;
    g_Ports.m_hNotifyWnd = nullptr;
    tree = std::make_unique<MockDeviceTree>();
    handler = std::make_shared<NvLogoHandler>();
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
    const PrinterDouble::Transport t = link == RigLink::Serial     ? PrinterDouble::SERIAL_PTY
                                       : link == RigLink::Usb      ? PrinterDouble::USB_PRINTER_PTY
                                       : link == RigLink::Parallel ? PrinterDouble::PARALLEL_PTY
                                                                   : PrinterDouble::TCP_LOOPBACK;
    printer = std::make_unique<PrinterDouble>(t);
    printer->AddHandler(handler);
    printer->Start();
    switch (link) {
    case RigLink::Serial:
        tree->AddUart("ttyS0", 4, printer->Path());
        g_Ports.m_strPort = QStringLiteral("ttyS0");
        break;
    case RigLink::Usb:
        tree->AddUsbPrinter("lp0", "1C8A", model == 2 ? "0101" : model == 6 ? "3012" : "3002", printer->Path());
        g_Ports.m_strPort = QStringLiteral("USB");
        break;
    case RigLink::Parallel:
        tree->AddParallel("lp0", printer->Path());
        g_Ports.m_strPort = QStringLiteral("lp0");
        break;
    default:
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", printer->Port());
        g_Ports.m_strPort = QStringLiteral("ETHERNET_II");
        break;
    }
}

LogoRig::~LogoRig()
{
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
            const int v = (x * 7 + y * 13 + seed * 31) % 256;
            img.setPixel(x, y, qRgb(v, (v * 3 + seed) % 256, (255 - v)));
        }
    const std::string path = dir.file(name);
    img.save(QString::fromStdString(path), "PNG");
    return path;
}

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
