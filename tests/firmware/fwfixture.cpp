#include "fwfixture.h"

#include "ini.h"
#include "ports.h"
#include "socklane.h"

#include <QApplication>
#include <QCoreApplication>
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

const char* LinkName(Link link)
{
    switch (link) {
    case Link::Serial: return "serial";
    case Link::Usb: return "usb";
    case Link::Parallel: return "parallel";
    case Link::Tcp: return "tcp";
    }
    return "";
}

FwFixture::FwFixture(Link link, int model, FirmwareHandler::Format format)
{
    // Qt's default style draws progress bars through image conversions that
    // run on the GUI library's worker pool; its hand-offs are invisible to
    // the thread checker. The plain style draws them on the calling thread.
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Windows"));
    AppProfile().SetPath(dir.file("TavroTool.INI"));
    handler = std::make_shared<FirmwareHandler>(format);
    const PrinterDouble::Transport t = link == Link::Serial     ? PrinterDouble::SERIAL_PTY
                                       : link == Link::Usb      ? PrinterDouble::USB_PRINTER_PTY
                                       : link == Link::Parallel ? PrinterDouble::PARALLEL_PTY
                                                                : PrinterDouble::TCP_LOOPBACK;
    printer = std::make_unique<PrinterDouble>(t);
    printer->AddHandler(handler);
    printer->Start();

    g_Ports.Close();
    g_Ports.m_nModel = model;
    g_Ports.m_byFunction = FUNC_FIRMWARE;
    g_Ports.m_nBaud = 115200;
    g_Ports.m_nDataBits = 8;
    g_Ports.m_nParity = PARITY_NONE;
    g_Ports.m_nStopBits = STOPBITS_ONE;
    g_Ports.m_nFlow = FLOW_NONE;
    g_Ports.m_hNotifyWnd = nullptr;
    tree = std::make_unique<MockDeviceTree>();
    switch (link) {
    case Link::Serial:
        tree->AddUart("ttyS0", 4, printer->Path());
        g_Ports.m_strPort = "ttyS0";
        break;
    case Link::Usb:
        tree->AddUsbPrinter("lp0", "1C8A", model == MODEL_TAVRO61 ? "0101" : model == MODEL_TAVRO67 ? "3012" : "3002",
                            printer->Path());
        g_Ports.m_strPort = "USB";
        break;
    case Link::Parallel:
        tree->AddParallel("lp0", printer->Path());
        g_Ports.m_strPort = "lp0";
        break;
    case Link::Tcp:
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", printer->Port());
        g_Ports.m_strPort = "ETHERNET_II";
        break;
    }
}

FwFixture::~FwFixture()
{
    handler->Release();
    g_Ports.Close();
    g_Ports.m_hNotifyWnd = nullptr;
    printer->Stop();
}

std::string FwFixture::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = dir.file(name);
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}
