// UserSettingHandler: teaches the printer double the user-setting protocol.
//
// It reads the byte stream the system sends, with a parser of its own:
//   GS ( E frames  1D 28 45 pL pH fn ...
//     fn 01 "IN"   enter the user setting mode
//     fn 02 "OUT"  leave it
//     fn 05 items  set values (only inside the mode; outside it the frame is
//                  counted as refused and changes nothing). Items are
//                  code n1 n2, except C0 L <L characters> and FF b0 b1 b2 b3 04
//     fn 06 code   query one setting; the answer is
//                  37 27 <code in decimal digits> 1F <data> 00
//                  (the double escapes it on the USB printer-class stand-in)
//   print jobs     from ESC @ (1B 40) up to and including GS V 'B' 0
//                  (1D 56 42 00); a job holding GS ( A 02 00 00 02 is a
//                  self test
//   GS a 0         1D 61 00, counted
//   anything else  kept as loose bytes (the zero bytes that end a parallel
//                  query cycle, for example)
//
// The table of settings is kept by set code with the value bytes of the last
// item (n1 n2, the text of C0, the four bytes of FF). A query is answered
// from the entry of its setting, in the printer's reply form; a query for a
// setting that has no entry, or for a write-only setting, gets no answer.
//
// All methods are thread-safe: the double calls OnBytes on its worker.
#pragma once

#include "printerdouble.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class UserSettingHandler : public ProtocolHandler {
public:
    using Table = std::map<uint8_t, Bytes>;

    struct PrintJob {
        Bytes bytes;
        bool selfTest = false;
    };

    // The set code a query code asks for (E9 -> C1 and so on; the others are
    // their own set code).
    static uint8_t SetCodeOfQuery(uint8_t queryCode);
    // The data part of the reply to queryCode for the value bytes of its
    // setting; nothing for a write-only or unknown setting.
    static std::optional<std::string> ReplyData(uint8_t queryCode, const Bytes& value);

    void SetSetting(uint8_t setCode, const Bytes& value);
    void SetTable(const Table& table);
    Table GetTable() const;
    std::optional<Bytes> Get(uint8_t setCode) const;

    // Bytes put in front of every reply (the parser must skip them); for
    // replies that fill the system's receive queue.
    void SetReplyPadding(size_t bytes);

    // What was received.
    std::vector<Bytes> SetFrames() const;    // whole fn 05 frames taken
    std::vector<uint8_t> Queries() const;    // query codes, in order
    std::vector<PrintJob> Jobs() const;      // complete print jobs
    int EnterCount() const;
    int ExitCount() const;
    int RefusedSets() const;                 // set frames outside the mode
    int MalformedFrames() const;             // frames whose items did not parse
    int GsA0Count() const;
    Bytes LooseBytes() const;
    void ClearRecords();

    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

private:
    void Parse(Bytes* reply);
    void TakeFrame(const Bytes& frame, Bytes* reply);
    bool TakeSetItems(const Bytes& frame, Table* changes);

    mutable std::mutex m_mutex;
    Table m_table;
    size_t m_padding = 0;

    Bytes m_buf;          // bytes not yet taken
    bool m_inJob = false;
    bool m_inMode = false;
    Bytes m_job;

    std::vector<Bytes> m_setFrames;
    std::vector<uint8_t> m_queries;
    std::vector<PrintJob> m_jobs;
    int m_enter = 0;
    int m_exit = 0;
    int m_refused = 0;
    int m_malformed = 0;
    int m_gsA0 = 0;
    Bytes m_loose;
};
