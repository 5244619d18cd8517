/*
 * Sorts a port name into a PortKind, maps a name to its device node, and lists the system's serial
 * or parallel ports from sysfs. PortKindOf checks the keywords first. A bare name then goes to
 * KindOfBase, while a full path is split into steps, rejected if it has "." or ".." steps, and
 * judged by its last step. PortDevicePath joins bare names to DeviceRoots::Dev(), and
 * EnumPortNames keeps parallel entries by the same lpN rule that KindOfBase uses.
 */
#include "portkind.h"

#include "devroots.h"
#include "sysfsutil.h"

#include <cctype>
#include <strings.h>

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && ::strncasecmp(s.c_str(), prefix, n) == 0;
}

bool AllDigits(const std::string& s, size_t from)
{
    // An empty tail gives false, so "lp" alone is not a parallel name.
    if (from >= s.size())
        return false;
    for (size_t i = from; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

bool SafeNameChars(const std::string& s)
{
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'))
            return false;
    // "." and ".." use only allowed characters, so they are rejected separately.
    return s != "." && s != "..";
}

// Kind of a node name without folders.
PortKind KindOfBase(const std::string& base)
{
    // No '/' passes this check, so a bare name never carries a folder step.
    if (!SafeNameChars(base))
        return PORT_OTHER;
    if (base.size() > 3 && base.compare(0, 3, "tty") == 0)
        return PORT_SERIAL;
    // "lp0" is parallel here, while "lpt1" fails the digit test and is caught by the LPT check
    // below.
    if (base.size() > 2 && base.compare(0, 2, "lp") == 0 && AllDigits(base, 2))
        return PORT_PARALLEL;
    // Any tail is accepted: "COM", "com1" and "comX" are all serial.
    if (StartsWithNoCase(base, "COM"))
        return PORT_SERIAL;
    if (StartsWithNoCase(base, "LPT"))
        return PORT_PARALLEL;
    return PORT_OTHER;
}

} // namespace

PortKind PortKindOf(const std::string& name)
{
    if (name.empty())
        return PORT_NONE;
    if (::strcasecmp(name.c_str(), "USB") == 0)
        return PORT_USB;
    if (::strcasecmp(name.c_str(), "FILE") == 0)
        return PORT_FILE;
    if (::strcasecmp(name.c_str(), "ETHERNET_II") == 0 || ::strcasecmp(name.c_str(), "WIFI") == 0)
        return PORT_NETWORK;
    if (name[0] != '/')
        return KindOfBase(name);
    // A full path: no "." or ".." steps, and a device name at its end (the
    // persistent links under /dev/serial/ name serial ports by id).
    size_t start = 1;
    std::string last;
    // Empty steps from "//" or a trailing '/' are skipped, so "/dev/lp0/" still ends in "lp0".
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..")
            return PORT_OTHER;
        if (!part.empty())
            last = part;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // "/" or "///" has no step at all.
    if (last.empty())
        return PORT_OTHER;
    // Under /dev/serial/ the last step is not passed to KindOfBase.
    if (name.compare(0, 12, "/dev/serial/") == 0)
        return PORT_SERIAL;
    return KindOfBase(last);
}

std::string PortDevicePath(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    return DeviceRoots::Dev() + "/" + name;
}

bool EnumPortNames(bool parallel, std::vector<std::string>* out)
{
    // Cleared first, so out is empty when the class folder cannot be listed.
    out->clear();
    std::string classDir = DeviceRoots::Sysfs() + (parallel ? "/class/printer" : "/class/tty");
    std::vector<std::string> names;
    if (sysfs::ListDir(classDir, &names) != sysfs::DIR_OK)
        return false;
    for (const std::string& n : names) {
        if (parallel) {
            if (n.size() > 2 && n.compare(0, 2, "lp") == 0 && AllDigits(n, 2))
                out->push_back(n);
            continue;
        }
        std::string entry = classDir + "/" + n;
        // Consoles and pseudo terminals have no device behind them.
        if (sysfs::RealPath(entry + "/device").empty())
            continue;
        // UART slots that the kernel reserves without a UART read type 0.
        std::string type;
        // If the type attribute cannot be read, the entry is kept.
        if (sysfs::ReadAttr(entry + "/type", &type) && type == "0")
            continue;
        out->push_back(n);
    }
    return true;
}
