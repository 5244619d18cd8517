// The common frame of the wireless module doubles: a handler whose state a
// single mutex guards (the printer double's worker feeds it bytes while a
// test reads and sets its state), and the double that puts such a handler
// on a pseudo terminal (a PrinterDouble of the SERIAL_PTY kind) behind the
// printer's USB virtual COM port.
#pragma once

#include "printerdouble.h"

#include <cctype>
#include <memory>
#include <mutex>
#include <string>

namespace moduledouble {

// The text in capitals (ASCII only).
inline std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// One line as the module sends it: the text and "\r\n".
inline std::string Line(const std::string& text)
{
    return text + "\r\n";
}

} // namespace moduledouble

// A protocol handler whose state m_mutex guards.
class LockedModuleHandler : public ProtocolHandler {
protected:
    // A copy of a member, read under the lock.
    template <class T>
    T Locked(const T& member) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return member;
    }
    // Sets a member under the lock.
    template <class T>
    void SetLocked(T& member, const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        member = value;
    }

    mutable std::mutex m_mutex;
};

// A module handler on a pseudo terminal; Path() is the slave's path, for a
// mocked device node.
template <class Handler>
class PtyModuleDouble {
public:
    PtyModuleDouble() : m_link(PrinterDouble::SERIAL_PTY), m_module(std::make_shared<Handler>())
    {
        m_link.AddHandler(m_module);
    }
    ~PtyModuleDouble() { Stop(); }
    PtyModuleDouble(const PtyModuleDouble&) = delete;
    PtyModuleDouble& operator=(const PtyModuleDouble&) = delete;

    bool Start() { return m_link.Start(); }
    void Stop() { m_link.Stop(); }
    std::string Path() const { return m_link.Path(); }

    Handler& Module() { return *m_module; }
    PrinterDouble& Link() { return m_link; }

protected:
    PrinterDouble m_link;
    std::shared_ptr<Handler> m_module;
};
