// NvLogoHandler: the printer's side of the logo tool's commands.
//
// It parses what arrives, split anywhere: GS I 1 (printer check), ESC @,
// the NV bit image definition FS q n with its n images (header xL xH yL yH,
// A0 in xH marking a four-level image, then x*y*8 mono or x*y*32 gray data
// bytes), FS p n m (print a stored image), the logo setup frame
// 1C 01 30 ... 1C 02 30, ESC a n, ESC i and plain text. An ESC right before
// FS q or FS p is the Star emulation prefix. A complete definition replaces
// the stored images (the erase-all stream is a definition of one empty
// image). Each command is also written to a log of short tokens, in order:
//   "check", "init", "define n", "define* n" (with the prefix),
//   "image x y" / "gray x y", "print n m" / "print* n m", "setup",
//   "ESC a n", "ESC i", "text" (a run of plain bytes).
// The printer answers nothing.
#pragma once

#include "printerdouble.h"

#include <mutex>
#include <string>
#include <vector>

class NvLogoHandler : public ProtocolHandler {
public:
    struct Image {
        int x = 0;     // width / 8
        int y = 0;     // height / 8
        bool gray = false;
        Bytes data;
    };
    struct Definition {
        bool star = false;
        int count = 0;
        std::vector<Image> images;
        bool complete = false;
    };
    struct Print {
        int number = 0;
        int mode = 0;
        bool star = false;
    };

    // The images of the last complete definition.
    std::vector<Image> StoredImages() const;
    std::vector<Definition> Definitions() const;
    std::vector<Print> Prints() const;
    std::vector<Bytes> SetupFrames() const;
    // All plain text received, in order.
    std::string Text() const;
    std::vector<std::string> Log() const;
    // Tokens of the log equal to t.
    int Count(const std::string& t) const;

    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

private:
    void ParseLocked();
    // One step; false when more bytes are needed.
    bool StepLocked();
    void TextLocked(uint8_t b);

    mutable std::mutex m_mutex;
    Bytes m_buf;
    size_t m_pos = 0;
    bool m_star = false;
    bool m_inText = false;
    bool m_inDefine = false;
    Definition m_current;
    std::vector<Definition> m_defs;
    std::vector<Image> m_stored;
    std::vector<Print> m_prints;
    std::vector<Bytes> m_frames;
    std::string m_text;
    std::vector<std::string> m_log;
};
