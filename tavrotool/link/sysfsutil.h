// Small helpers for reading the kernel's device tree (sysfs), shared by the
// port enumeration and the USB discovery. No Qt.
#pragma once

#include <string>
#include <vector>

namespace sysfs {

// Contents of a small attribute file without trailing white space; false
// when it cannot be read.
bool ReadAttr(const std::string& path, std::string* value);

// Canonical path (symlinks resolved), "" when it does not exist.
std::string RealPath(const std::string& path);

enum DirResult { DIR_OK, DIR_MISSING, DIR_UNREADABLE };
// Entry names of a directory (no "." or ".."), in natural order.
DirResult ListDir(const std::string& dir, std::vector<std::string>* names);

// "ttyS2" < "ttyS10": digit runs compare by value.
bool NaturalLess(const std::string& a, const std::string& b);

// Walks up from the resolved device directory of a class entry
// (<entry>/device) to the first ancestor inside the sysfs root that holds
// idVendor and idProduct. Returns false when there is none; *resolved tells
// whether the entry's device could be resolved at all.
bool FindUsbIds(const std::string& classEntry, std::string* vendor, std::string* product, bool* resolved);

} // namespace sysfs
