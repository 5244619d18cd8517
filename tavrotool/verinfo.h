// CFileVersionInfo: reads the version record that the build embeds in the
// program file. The record is an ELF note (owner "Tavro", type
// TAVRO_NOTE_VERSION) whose descriptor holds the fixed file information
// (52 bytes, signature 0xFEEF04BD) followed by the translation table
// (language and code page pairs of 4 bytes each). A file without the note,
// or one that is not a well-formed ELF file, reads 0.0.0.0.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

// Owner name and note type of the embedded version record.
#define TAVRO_NOTE_OWNER "Tavro"
constexpr DWORD TAVRO_NOTE_VERSION = 1;

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "fixed file information is 52 bytes");

class CFileVersionInfo {
public:
    CFileVersionInfo();
    virtual ~CFileVersionInfo();
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    // The file of the module that contains addressInModule (the program
    // itself for nullptr). FALSE when the file name cannot be found.
    BOOL Create(const void* addressInModule = nullptr);
    // Reads the version record of the file at path. Returns the valid flag.
    BOOL Create(const std::string& path);
    void Reset();

    BOOL IsValid() const { return m_bValid; }
    WORD GetFileVersionMajor() const;
    WORD GetFileVersionMinor() const;
    WORD GetFileVersionBuild() const;
    WORD GetFileVersionRevision() const;

    // Translation table: language and code page of entry i (0 when absent).
    int GetTranslationCount() const { return m_nTranslationCount; }
    WORD GetTranslationLanguage(int i) const;
    WORD GetTranslationCodePage(int i) const;
    int m_nTranslationCur = 0;

    // The file name of the module containing addr (the program for nullptr).
    static std::string ModuleFileName(const void* addr);

private:
    VS_FIXEDFILEINFO m_FileInfo;
    std::vector<BYTE> m_VersionData; // descriptor of the version note
    BOOL m_bValid = FALSE;
    const BYTE* m_pTranslation = nullptr;
    int m_nTranslationCount = 0;
    bool m_bBigEndian = false;

    WORD TranslationHalf(int i, int half) const;
};
