// Firmware download over the printer double.
//
// Streamed download, data phase: the packet goes out through the same
// transfer code as in the program, over a pty whose reader takes bytes no
// faster than a 115200 8N1 line (11520 bytes/s), and over loopback TCP.
// "ratio" is the achieved rate over the line's rate, measured at the
// printer's side; the fixed end waits are reported apart ("end_waits_ms").
//
// Block download: the dialog writes the boot area to the double on a paced
// pty; the turnaround of a block is the time from the printer's DLE ACK to
// the first byte of the next block.
//
// By default the pty run sends the downloader packet of a 2 MB image (40
// full blocks, about 7 s); TAVRO_BENCH_FULL=1 sends the whole 2 MB image
// instead (about 3 minutes).
#include "delay.h"
#include "doubleports.h"
#include "downloaddlg.h"
#include "firmware_handler.h"
#include "fwpacket.h"
#include "fwstream.h"
#include "ini.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "ports.h"
#include "printerdouble.h"
#include "socklane.h"
#include "tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLineRate = 11520.0; // 115200 baud, 8N1

std::vector<uint8_t> Image(uint32_t size, const char* tag)
{
    std::vector<uint8_t> img(size);
    for (uint32_t i = 0; i < size; ++i)
        img[i] = uint8_t((i * 2654435761u) >> 24);
    img[size - 5] = 5;
    std::memcpy(img.data() + size - 4, tag, 4);
    return img;
}

struct NoEvents : FwStreamEvents {
    void OnProgress(int) override {}
    void OnSizeText(int) override {}
    void OnLinkDone() override {}
};

bool WaitFor(const std::function<bool()>& cond, int timeoutMs, bool events = false)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (Clock::now() >= deadline)
            return false;
        if (events)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A printer double with a firmware handler on a pty whose reader takes bytes
// no faster than the line, as the UART ttyS0 of a mocked tree.
struct PacedSerialPrinter {
    explicit PacedSerialPrinter(FirmwareHandler::Format format)
        : handler(std::make_shared<FirmwareHandler>(format))
    {
        handler->PaceBytesPerSecond(kLineRate);
        printer.AddHandler(handler);
        printer.Start();
    }
    // Sets the connection object up for the model and makes the double its port.
    void Connect(CPorts& ports, int model)
    {
        SetUpPorts(ports, model, FUNC_FIRMWARE);
        PointPortsAt(ports, PrinterLink::Serial, model, printer, tree);
    }

    std::shared_ptr<FirmwareHandler> handler;
    PrinterDouble printer{PrinterDouble::SERIAL_PTY};
    MockDeviceTree tree;
};

void BM_StreamedPty115200(benchmark::State& state)
{
    const bool full = qEnvironmentVariableIntValue("TAVRO_BENCH_FULL") == 1;
    const std::vector<uint8_t> img = Image(0x200000, "6331");
    std::vector<uint8_t> packet;
    BuildFwPacket(img, FW_IMAGE_2M, full ? FW_AREA_LCD_FONT : FW_AREA_DOWNLOADER, MODEL_TAVRO63, &packet, nullptr);
    const int total = int(packet.size());

    for (auto _ : state) {
        PacedSerialPrinter paced(FirmwareHandler::STREAMED);
        auto& handler = paced.handler;
        PrinterDouble& printer = paced.printer;
        CPorts ports;
        paced.Connect(ports, MODEL_TAVRO63);
        if (!ports.Open()) {
            state.SkipWithError("serial open failed");
            return;
        }
        int waitMs = 0;
        ScopedDelayHook waits([&](int ms) { waitMs += ms; });
        FwFdLink link(ports.m_hPort, true, PORT_WRITE_STALL_MS);
        NoEvents ev;
        const auto t0 = Clock::now();
        FwStreamResult r = RunFwStream(packet.data(), total, FW_LINK_SERIAL, link, ev, nullptr);
        const auto tWritten = Clock::now();
        if (r.status != FW_STREAM_OK || !WaitFor([&] { return handler->StreamPackets().size() == 1; }, 600000)) {
            state.SkipWithError("transfer failed");
            return;
        }
        ports.Close();
        std::vector<DoubleEvent> evs = printer.Recorder().Events();
        std::vector<const DoubleEvent*> rx;
        for (const DoubleEvent& e : evs)
            if (e.kind == DoubleEvent::RECEIVED)
                rx.push_back(&e);
        // The reader takes read n when the bytes of reads 1..n-1 were due.
        const double span = Seconds(rx.back()->at - rx.front()->at);
        const double bytes = double(total) - double(rx.back()->bytes.size());
        const double achieved = bytes / span;
        state.SetIterationTime(Seconds(rx.back()->at - t0));
        state.counters["packet_bytes"] = total;
        state.counters["achieved_Bps"] = achieved;
        state.counters["theoretical_Bps"] = kLineRate;
        state.counters["ratio"] = achieved / kLineRate;
        state.counters["writer_done_s"] = Seconds(tWritten - t0);
        state.counters["end_waits_ms"] = waitMs;
        printer.Stop();
    }
}
BENCHMARK(BM_StreamedPty115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_StreamedTcpLoopback(benchmark::State& state)
{
    // The largest packet: the LCD font of an 8 MB image, 2 MB.
    const std::vector<uint8_t> img = Image(0x800000, "VORP");
    std::vector<uint8_t> packet;
    BuildFwPacket(img, FW_IMAGE_8M, FW_AREA_LCD_FONT, MODEL_TAVRO67, &packet, nullptr);
    const int total = int(packet.size());
    auto handler = std::make_shared<FirmwareHandler>(FirmwareHandler::STREAMED);
    PrinterDouble printer(PrinterDouble::TCP_LOOPBACK);
    printer.AddHandler(handler);
    printer.Start();
    SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", printer.Port());

    double achievedSum = 0;
    int waitMs = 0;
    for (auto _ : state) {
        const size_t before = handler->StreamPackets().size();
        waitMs = 0;
        ScopedDelayHook waits([&](int ms) { waitMs += ms; });
        if (!SocklaneConnect()) {
            state.SkipWithError("connect failed");
            return;
        }
        FwSocklaneLink link;
        NoEvents ev;
        const auto t0 = Clock::now();
        FwStreamResult r = RunFwStream(packet.data(), total, FW_LINK_NETWORK, link, ev, nullptr);
        if (r.status != FW_STREAM_OK || !WaitFor([&] { return handler->StreamPackets().size() == before + 1; }, 60000)) {
            state.SkipWithError("transfer failed");
            return;
        }
        const double s = Seconds(Clock::now() - t0);
        SocklaneClose();
        state.SetIterationTime(s);
        achievedSum += total / s;
    }
    state.counters["packet_bytes"] = total;
    state.counters["achieved_Bps"] = achievedSum / double(state.iterations());
    state.counters["end_waits_ms"] = waitMs;
    printer.Stop();
}
BENCHMARK(BM_StreamedTcpLoopback)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

class BenchDownLoadDlg : public CDownLoadDlg {
public:
    QString path;

protected:
    QString AskFirmwarePath() override { return path; }
    int EraseStepMs(int) const override { return 1; }
};

void BM_BlockTurnaroundPty115200(benchmark::State& state)
{
    TempDir dir(true);
    AppProfile().SetPath(dir.file("TavroTool.INI"));
    const std::vector<uint8_t> img = Image(0x200000, "6331");
    const std::string file = dir.file("tavro61.bin");
    WriteWholeFile(file, std::string(img.begin(), img.end()));
    MessageBoxRecorder boxes;
    ScopedDelayHook noSleeps([](int) {});

    for (auto _ : state) {
        PacedSerialPrinter paced(FirmwareHandler::BLOCKS);
        auto& handler = paced.handler;
        PrinterDouble& printer = paced.printer;
        paced.Connect(g_Ports, MODEL_TAVRO61);

        const auto t0 = Clock::now();
        {
            BenchDownLoadDlg dlg;
            dlg.path = QString::fromStdString(file);
            dlg.show();
            FindControl<QAbstractButton>(&dlg, IDC_FW15_OPEN)->click();
            FindControl<QAbstractButton>(&dlg, IDC_FW15_AREA_BOOT)->click();
            FindControl<QAbstractButton>(&dlg, IDOK)->click();
            if (!WaitFor([&] { return !dlg.isVisible(); }, 120000, true)) {
                state.SkipWithError("block download did not finish");
                return;
            }
        }
        state.SetIterationTime(Seconds(Clock::now() - t0));

        std::vector<double> turns;
        std::vector<DoubleEvent> evs = printer.Recorder().Events();
        for (size_t i = 0; i < evs.size(); ++i) {
            if (evs[i].kind != DoubleEvent::SENT)
                continue;
            for (size_t j = i + 1; j < evs.size(); ++j)
                if (evs[j].kind == DoubleEvent::RECEIVED) {
                    turns.push_back(Seconds(evs[j].at - evs[i].at) * 1e3);
                    break;
                }
        }
        printer.Stop();
        if (turns.empty()) {
            state.SkipWithError("no turnaround measured");
            return;
        }
        std::sort(turns.begin(), turns.end());
        state.counters["blocks"] = double(handler->BlockPackets().size() - 1);
        state.counters["turnaround_median_ms"] = turns[turns.size() / 2];
        state.counters["turnaround_p99_ms"] = turns[std::min(turns.size() - 1, size_t(double(turns.size()) * 0.99))];
        state.counters["turnaround_max_ms"] = turns.back();
    }
}
BENCHMARK(BM_BlockTurnaroundPty115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
