/*
 * Reads TAVRO_TRACE on each call, matching the category as a whole comma-separated item or "all";
 * messages are cut to 511 characters and written to stderr.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool TraceEnabled(const char* category)
{
    const char* env = std::getenv("TAVRO_TRACE");
    if (!env || !*env)
        return false;
    // Commas wrap the list so "plug" does not match "plugrin".
    std::string list = std::string(",") + env + ",";
    return list.find(",all,") != std::string::npos ||
           list.find(std::string(",") + category + ",") != std::string::npos;
}

void TraceWrite(const char* category, const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[%s] %s\n", category, buf);
}
