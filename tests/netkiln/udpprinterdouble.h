// UdpPrinterDouble: Ethernet printers on the printer side of the NetnsLab.
// It listens on UDP port 2918 at 169.254.29.2, records every datagram that
// comes from the computer side, and answers a search frame (command 00) or a
// set frame (command 02) of exactly 35 bytes with scripted datagrams, each
// broadcast to 255.255.255.255:2918, the way the printers answer.
#pragma once

#include "netnslab.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UdpPrinterDouble {
public:
    using Bytes = std::vector<uint8_t>;
    using Clock = std::chrono::steady_clock;

    struct Datagram {
        Bytes bytes;
        std::string from; // dotted sender address
        Clock::time_point at;
    };

    UdpPrinterDouble() = default;
    ~UdpPrinterDouble();
    UdpPrinterDouble(const UdpPrinterDouble&) = delete;
    UdpPrinterDouble& operator=(const UdpPrinterDouble&) = delete;

    // Binds in the printer namespace and starts the worker; false when the
    // lab is not there or the port cannot be bound.
    bool Start();
    void Stop();

    // Answers to a search frame and to a set frame, one every delayMs.
    void SetSearchAnswers(std::vector<Bytes> answers, int delayMs = 0);
    void SetSetAnswers(std::vector<Bytes> answers, int delayMs = 0);
    // Called on the worker when a search frame has come, before answering.
    void OnSearch(std::function<void()> hook);

    // Broadcasts a datagram from the printer side now.
    bool Broadcast(const Bytes& bytes);

    std::vector<Datagram> Received() const;
    // The bytes of each datagram received, in order.
    std::vector<Bytes> ReceivedBytes() const;
    // When each scripted answer was sent.
    std::vector<Clock::time_point> AnswerTimes() const;
    bool WaitReceived(size_t n, int timeoutMs) const;

private:
    void Run();

    int m_sock = -1;
    int m_stopFd = -1;
    std::thread m_worker;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Bytes> m_searchAnswers;
    int m_searchDelayMs = 0;
    std::vector<Bytes> m_setAnswers;
    int m_setDelayMs = 0;
    std::function<void()> m_onSearch;
    std::vector<Datagram> m_received;
    std::vector<Clock::time_point> m_answerTimes;
};
