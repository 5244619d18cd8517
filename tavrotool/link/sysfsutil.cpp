/*
 * Reads small sysfs attribute files, resolves canonical paths and lists directories in natural
 * name order. FindUsbIds builds on these: it canonicalizes both the sysfs root and a class entry's
 * device directory with RealPath, then climbs parent directories and uses ReadAttr to look for the
 * vendor and product ids.
 */
#include "sysfsutil.h"

#include "devroots.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace sysfs {

bool ReadAttr(const std::string& path, std::string* value)
{
    // Trailing white space such as the newline that ends an attribute is stripped below, so
    // "1c8a\n" is stored as "1c8a".
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string v = ss.str();
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back())))
        v.pop_back();
    *value = v;
    return true;
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    // A missing path or a broken symlink gives "", which callers treat as unresolvable.
    if (!::realpath(path.c_str(), buf))
        return std::string();
    return buf;
}

DirResult ListDir(const std::string& dir, std::vector<std::string>* names)
{
    names->clear();
    DIR* d = ::opendir(dir.c_str());
    // ENOENT and ENOTDIR mean the directory is absent; any other errno, such as EACCES, means it
    // exists but could not be read.
    if (!d)
        return errno == ENOENT || errno == ENOTDIR ? DIR_MISSING : DIR_UNREADABLE;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        names->push_back(n);
    }
    ::closedir(d);
    // Sorting makes the result independent of readdir's order.
    std::sort(names->begin(), names->end(), NaturalLess);
    return DIR_OK;
}

bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = a[i], cb = b[j];
        // Digit runs compare by value: leading zeros are dropped, a shorter run is smaller, and
        // runs of equal length compare as text. For "ttyS2" against "ttyS10" the runs are "2" and
        // "10", so 1 < 2 gives true.
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t si = i, sj = j;
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
                ++i;
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j])))
                ++j;
            std::string na = a.substr(si, i - si), nb = b.substr(sj, j - sj);
            // An all-zero run has no non-zero digit, so the whole run is erased and "000" equals
            // "0".
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            continue;
        }
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter remainder sorts first ("lp" < "lp1");
    // equal remainders give false, which keeps the ordering strict.
    return a.size() - i < b.size() - j;
}

bool FindUsbIds(const std::string& classEntry, std::string* vendor, std::string* product, bool* resolved)
{
    std::string root = RealPath(DeviceRoots::Sysfs());
    std::string dir = RealPath(classEntry + "/device");
    *resolved = !dir.empty() && !root.empty();
    if (!*resolved)
        return false;
    // A tty of a USB serial converter sits two or three levels below its USB
    // device; a printer-class node's device is the interface, one level below.
    for (int level = 0; level < 6; ++level) {
        // The loop stops once dir is no longer strictly below root; the '/' check keeps "/sys"
        // from matching "/sysx".
        if (dir.size() <= root.size() || dir.compare(0, root.size(), root) != 0 || dir[root.size()] != '/')
            return false;
        std::string v, p;
        if (ReadAttr(dir + "/idVendor", &v) && ReadAttr(dir + "/idProduct", &p)) {
            *vendor = v;
            *product = p;
            return true;
        }
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos)
            return false;
        // Cutting at the last slash moves to the parent directory.
        dir.erase(slash);
    }
    return false;
}

} // namespace sysfs
