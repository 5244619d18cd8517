// NetnsLab: a small network of the test's own, so that UDP broadcasts never
// reach a real interface. On first use the calling thread (the test's main
// thread, which runs the exchanges) moves into a new network namespace, the
// "computer"; a second namespace, the "printer" side, is joined to it by a
// veth pair:
//
//   computer: lo, nk0 169.254.29.1/24, default route via nk0
//   printer:  lo, nk1 169.254.29.2/24, default route via nk1
//
// Nothing else is in either namespace, so a broadcast to 255.255.255.255
// goes from nk0 to nk1 and nowhere else. Making namespaces needs root (or
// CAP_SYS_ADMIN); without it the lab is not ready and the tests that need it
// skip (SKIP_WITHOUT_NETNS_LAB).
#pragma once

#include <string>
#include <vector>

class NetnsLab {
public:
    static constexpr const char* kComputerAddress = "169.254.29.1";
    static constexpr const char* kPrinterAddress = "169.254.29.2";

    // The lab, set up on the first call (on the thread that will use it).
    static NetnsLab& Get();

    // True when the lab was made and the calling thread is inside it, with
    // no interfaces but lo and nk0; otherwise Why() says what is missing.
    bool Ready() const;
    const std::string& Why() const { return m_why; }

    // A UDP socket made inside the printer namespace, or -1.
    int PrinterSocket() const;
    // Runs ip with the arguments in the computer namespace; true on exit 0.
    bool ComputerIp(const std::vector<std::string>& args) const;

private:
    NetnsLab();
    bool Setup();
    bool PrinterIp(const std::vector<std::string>& args) const;

    bool m_made = false;
    mutable std::string m_why;
    unsigned long m_hostNetns = 0;
    unsigned long m_computerNetns = 0;
    int m_printerNetnsFd = -1;
};

#define SKIP_WITHOUT_NETNS_LAB()                                                                     \
    do {                                                                                             \
        if (!NetnsLab::Get().Ready())                                                                \
            GTEST_SKIP() << "no network namespace of the test's own (" << NetnsLab::Get().Why()      \
                         << "); UDP broadcasts are only made inside one";                            \
    } while (0)
