// RecordingSink: stands in for the dialog of an exchange. It keeps what the
// exchange asked it to show, in order, and answers questions from a script
// (Yes when the script is empty).
#pragma once

#include "ethexchange.h"

#include <deque>
#include <string>
#include <vector>

class RecordingSink : public EthExchangeSink {
public:
    using Bytes = std::vector<BYTE>;

    void ClearDeviceList() override
    {
        rows.clear();
        log.push_back("clear");
    }
    void AddDeviceRow(const EthSetupFrame& frame) override
    {
        rows.emplace_back(frame.b, frame.b + ETH_FRAME_SIZE);
        log.push_back("row");
    }
    int ShowMessage(EthMsg msg) override
    {
        messages.push_back(msg);
        log.push_back("msg " + std::to_string(int(msg)));
        if (EthMessageText(msg, false).type != MB_YESNO)
            return IDOK;
        if (answers.empty())
            return IDYES;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    std::vector<Bytes> rows;
    std::vector<EthMsg> messages;
    std::vector<std::string> log;
    std::deque<int> answers;
};
