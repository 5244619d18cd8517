// The program's version record, kept in an ELF note section of the
// executable so that CFileVersionInfo can read it back from the file.
// Linked into the program (and into the tests that check it), never into a
// library, so each file carries exactly the record it was built with.
#include "verinfo.h"

namespace {

struct VersionNote {
    DWORD namesz;
    DWORD descsz;
    DWORD type;
    char name[8]; // "Tavro" and its zero, padded to a multiple of 4
    DWORD fixed[13];
    WORD translation[2];
};

constexpr DWORD kVersionMS = (DWORD(TAVRO_VERSION_MAJOR) << 16) | DWORD(TAVRO_VERSION_MINOR);
constexpr DWORD kVersionLS = (DWORD(TAVRO_VERSION_PATCH) << 16) | DWORD(TAVRO_VERSION_TWEAK);

__attribute__((section(".note.tavro.version"), used, aligned(4)))
const VersionNote g_versionNote = {
    sizeof(TAVRO_NOTE_OWNER),
    13 * 4 + 4,
    TAVRO_NOTE_VERSION,
    TAVRO_NOTE_OWNER,
    {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, kVersionMS, kVersionLS, kVersionMS, kVersionLS,
     0x3F, 0, 0 /* any system */, 1 /* application */, 0, 0, 0},
    {0x0409, 0x04B0}, // U.S. English, Unicode
};

} // namespace
