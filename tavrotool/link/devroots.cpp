/*
 * Keeps the sysfs and device-node roots in two globals under one mutex. Sysfs and Dev resolve each
 * root through Pick, and Set replaces both. ScopedDeviceRoots also replaces both, saves the
 * earlier pair and puts it back when it is destroyed.
 */
#include "devroots.h"

#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_rootsMutex;
std::string g_sysfs;
std::string g_dev;

// Precedence is the explicitly set root, then a non-empty environment variable, then the default;
// an environment variable set to an empty text counts as unset.
std::string Pick(const std::string& set, const char* env, const char* def)
{
    if (!set.empty())
        return set;
    const char* e = std::getenv(env);
    if (e && *e)
        return e;
    return def;
}
} // namespace

namespace DeviceRoots {

std::string Sysfs()
{
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    return Pick(g_sysfs, "TAVRO_SYSFS_ROOT", "/sys");
}

std::string Dev()
{
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    return Pick(g_dev, "TAVRO_DEV_ROOT", "/dev");
}

void Set(const std::string& sysfsRoot, const std::string& devRoot)
{
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_sysfs = sysfsRoot;
    g_dev = devRoot;
}

} // namespace DeviceRoots

ScopedDeviceRoots::ScopedDeviceRoots(const std::string& sysfsRoot, const std::string& devRoot)
{
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    m_prevSysfs = g_sysfs;
    m_prevDev = g_dev;
    g_sysfs = sysfsRoot;
    g_dev = devRoot;
}

ScopedDeviceRoots::~ScopedDeviceRoots()
{
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_sysfs = m_prevSysfs;
    g_dev = m_prevDev;
}
