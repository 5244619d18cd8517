// Debugger traces for the parts that do not use Qt (Plugrin, Socklane, the
// link core). Off by default; TAVRO_TRACE=plugrin,socklane (or "all") turns a
// category on, and the text goes to stderr. Never the error log.
#pragma once

bool TraceEnabled(const char* category);
void TraceWrite(const char* category, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

#define TAVRO_TRACE(cat, ...)                 \
    do {                                      \
        if (TraceEnabled(cat))                \
            TraceWrite(cat, __VA_ARGS__);     \
    } while (0)
