// The udev rules for device access: every USB device that the program and
// its libraries look for by vendor and product id gets the uaccess tag (the
// user at the seat may open its nodes) and ID_MM_DEVICE_IGNORE (ModemManager
// does not probe its serial ports), written as sysfs shows the ids.
#include "models.h"
#include "moltacommands.h"
#include "ports.h"
#include "tavrocommands.h"
#include "tavrotooldlg.h"
#include "tempdir.h"
#include "usbprint.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

using UsbId = std::pair<std::string, std::string>; // vendor, product

// sysfs writes idVendor and idProduct in lower case, and udev compares
// them as they are.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Every id the model tables name.
std::set<UsbId> TableIds()
{
    std::set<UsbId> ids;
    auto own = [&](const std::vector<const char*>& products) {
        for (const char* p : products)
            ids.insert({"1c8a", Lower(p)});
    };
    for (int model = 0; model <= MODEL_TAVRO67 + 1; ++model) {
        own(UsbProductIdsForModel(model));
        own(UsbPrinterIdsForModel(model));
        own(UsbSerialIdsForModel(model));
    }
    // "USB\VID_1C8A&PID_3A01"
    for (const auto* list : {&StationHardwareIds(), &ApHardwareIds(), &MoltaHardwareIds()})
        for (const std::string& hw : *list)
            ids.insert({Lower(hw.substr(8, 4)), Lower(hw.substr(17, 4))});
    for (const plugrin::ModelRow& row : plugrin::ModelTable())
        for (const auto& id : row.ids)
            if (id.vid)
                ids.insert({Lower(id.vid), Lower(id.pid)});
    return ids;
}

struct Rules {
    std::set<UsbId> granted; // ids of rule lines that tag uaccess and ignore for ModemManager
    std::vector<std::string> problems;
};

Rules ReadRules(const std::string& text)
{
    static const std::regex vendor(R"re(ATTRS\{idVendor\}=="([^"]*)")re");
    static const std::regex product(R"re(ATTRS\{idProduct\}=="([^"]*)")re");
    static const std::regex gotoLabel(R"re(GOTO="([^"]*)")re");
    static const std::regex label(R"re(^LABEL="([^"]*)"$)re");
    Rules r;
    std::set<std::string> pendingGotos;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::smatch m;
        if (std::regex_search(line, m, gotoLabel))
            pendingGotos.insert(m[1]);
        if (std::regex_match(line, m, label))
            pendingGotos.erase(m[1]);
        std::smatch v, p;
        if (!std::regex_search(line, v, vendor) || !std::regex_search(line, p, product))
            continue;
        if (line.find("TAG+=\"uaccess\"") == std::string::npos ||
            line.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\"") == std::string::npos)
            r.problems.push_back("no uaccess or ModemManager ignore: " + line);
        else
            r.granted.insert({v[1], p[1]});
    }
    for (const std::string& g : pendingGotos)
        r.problems.push_back("GOTO without a later LABEL: " + g);
    return r;
}

} // namespace

TEST(DeviceAccessRules, EveryTableIdIsGrantedAndKeptFromModemManager)
{
    const std::string text = ReadWholeFile(TAVRO_UDEV_RULES);
    ASSERT_FALSE(text.empty()) << TAVRO_UDEV_RULES;
    const Rules rules = ReadRules(text);
    EXPECT_TRUE(rules.problems.empty()) << ::testing::PrintToString(rules.problems);
    const std::set<UsbId> wanted = TableIds();
    ASSERT_GT(wanted.size(), 1u);
    for (const UsbId& id : wanted)
        EXPECT_EQ(rules.granted.count(id), 1u) << id.first << ":" << id.second;
    // Nothing beyond what the program looks for.
    for (const UsbId& id : rules.granted)
        EXPECT_EQ(wanted.count(id), 1u) << "not in any model table: " << id.first << ":" << id.second;
}
