// Where device discovery looks for the kernel's device tree and device nodes.
// Production uses /sys and /dev. The environment variables TAVRO_SYSFS_ROOT
// and TAVRO_DEV_ROOT, or DeviceRoots::Set (tests), point discovery at another
// tree, for example a mocked one in a temporary folder. No Qt.
#pragma once

#include <string>

namespace DeviceRoots {

// Root of the sysfs tree ("/sys" unless set or overridden by TAVRO_SYSFS_ROOT).
std::string Sysfs();
// Root of the device nodes ("/dev" unless set or overridden by TAVRO_DEV_ROOT).
std::string Dev();
// Sets both roots; an empty text means "the default" (environment, then
// /sys or /dev). Thread-safe.
void Set(const std::string& sysfsRoot, const std::string& devRoot);

} // namespace DeviceRoots

// Sets the roots for the lifetime of the object and puts the earlier ones back.
class ScopedDeviceRoots {
public:
    ScopedDeviceRoots(const std::string& sysfsRoot, const std::string& devRoot);
    ~ScopedDeviceRoots();
    ScopedDeviceRoots(const ScopedDeviceRoots&) = delete;
    ScopedDeviceRoots& operator=(const ScopedDeviceRoots&) = delete;

private:
    std::string m_prevSysfs;
    std::string m_prevDev;
};
