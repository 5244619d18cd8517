// Rig of the logo sheet tests: a temporary working folder with the profile,
// message boxes recorded, the pauses of the code recorded and skipped, a
// printer double with the NV logo handler on one link made reachable as the
// connection's port (or print to file), picture files, and the sheet with
// its five pages.
#pragma once

#include "delay.h"
#include "dlginput.h"
#include "doubleports.h"
#include "guitest.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "myproperty.h"
#include "nvlogo_handler.h"
#include "printerdouble.h"
#include "tempdir.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMyProperty;
class CLogoPage;

// The links of the printer double, and print to file.
enum class RigLink { Serial, Usb, Parallel, Tcp, File };
// The double's link name, or "file".
const char* RigLinkName(RigLink link);

class LogoRig {
public:
    explicit LogoRig(RigLink link, int model = 6);
    ~LogoRig();

    // A picture file (PNG) of w x h with a pattern that changes with seed.
    std::string Picture(const std::string& name, int w, int h, int seed = 0);
    // Adds pictures to the logo list as new files (numbers 1, 2, ...).
    void List(const std::vector<std::string>& paths);

    // The sheet with its five pages, shown and on page 0.
    CMyProperty& OpenSheet();
    template <class Page>
    Page* PageAt(int i);
    // Switches to page i; false when the active page kept the user.
    bool Go(int i);

    // Every byte the printer received.
    Bytes Received() const;
    // The pauses the code asked for, in order.
    std::vector<int> Sleeps() const;

    // Bytes written to the print-to-file target.
    std::string FileBytes() const { return ReadWholeFile(outFile); }

    TempDir dir{true};
    MessageBoxRecorder boxes;
    std::unique_ptr<MockDeviceTree> tree;
    std::unique_ptr<PrinterDouble> printer;
    std::shared_ptr<NvLogoHandler> handler;
    std::string outFile;
    int filePrompts = 0;
    // Called on the sleeping thread after each recorded pause.
    std::function<void(int ms)> onSleep;
    // The page of a type in the open sheet.
    template <class Page>
    Page* Find();
    template <class Page>
    int IndexOf();

private:
    mutable std::mutex m_sleepMutex;
    std::vector<int> m_sleeps;
    std::unique_ptr<ScopedDelayHook> m_delay;
    std::unique_ptr<ScopedFileNamePrompt> m_prompt;
    std::unique_ptr<CMyProperty> m_sheet;
    RigLink m_link;
};

CLogoPage* PageOf(CMyProperty& sheet, int i);
int PageCount(CMyProperty& sheet);

template <class Page>
Page* LogoRig::PageAt(int i)
{
    return dynamic_cast<Page*>(PageOf(*m_sheet, i));
}

template <class Page>
int LogoRig::IndexOf()
{
    for (int i = 0; i < PageCount(*m_sheet); ++i)
        if (dynamic_cast<Page*>(PageOf(*m_sheet, i)))
            return i;
    return -1;
}

template <class Page>
Page* LogoRig::Find()
{
    const int i = IndexOf<Page>();
    return i < 0 ? nullptr : PageAt<Page>(i);
}
