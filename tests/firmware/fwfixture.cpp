/*
 * Builds and tears down the firmware test setting. The profile path is pointed into the temporary
 * folder, and a started printer double carrying the firmware handler is attached. The global
 * g_Ports is then reset and pointed at that double.
 */
#include "fwfixture.h"

#include "ini.h"
#include "ports.h"

FwFixture::FwFixture(PrinterLink link, int model, FirmwareHandler::Format format)
{
    UsePlainStyle();
    AppProfile().SetPath(dir.file("TavroTool.INI"));
    handler = std::make_shared<FirmwareHandler>(format);
    printer = std::make_unique<PrinterDouble>(TransportOf(link));
    printer->AddHandler(handler);
    printer->Start();

    // g_Ports is global, so each fixture closes it and sets it up again for its own model and
    // double.
    g_Ports.Close();
    SetUpPorts(g_Ports, model, FUNC_FIRMWARE);
    g_Ports.m_hNotifyWnd = nullptr;
    tree = std::make_unique<MockDeviceTree>();
    PointPortsAt(g_Ports, link, model, *printer, *tree);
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
