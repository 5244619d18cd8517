// The UDP search and set exchanges against printers on the printer side of a
// network namespace of the test's own (NetnsLab). Nothing here is sent on a
// real interface: every test skips unless it runs inside the lab.
#include "ethexchange.h"
#include "ethtestframes.h"
#include "netnslab.h"
#include "recordingsink.h"
#include "udpprinterdouble.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<BYTE>;

const Bytes kSearchFrame = {0xAA, 0xAA, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55};

Bytes WithCommand(Bytes frame, BYTE command)
{
    frame[2] = command;
    return frame;
}

// A set frame for printer A: new address 192.168.0.20, port 9100.
EthSetupFrame SetFrameForA()
{
    const BYTE ip[4] = {192, 168, 0, 20}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 0, 1};
    const BYTE mac[6] = {0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A};
    return EthSetupFrame::Request(ETH_CMD_SET, ip, mask, gw, mac, false, 9100);
}

const Bytes kSetFrameA = {0xAA, 0xAA, 0x02, 0xC0, 0xA8, 0x00, 0x14, 0xFF, 0xFF, 0xFF, 0x00, 0xC0,
                          0xA8, 0x00, 0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A, 0x00, 0x23, 0x8C,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};

class EthUdpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NETNS_LAB();
        ASSERT_TRUE(printer.Start());
    }

    UdpPrinterDouble printer;
    RecordingSink sink;
};

TEST_F(EthUdpTest, SearchListsEveryPrinterReplyAndNothingElse)
{
    Bytes shortReply(kReplyA.begin(), kReplyA.begin() + 3);
    Bytes longReply = kReplyA;
    longReply.push_back(0x55);
    Bytes lateEnd = kReplyA; // 36 bytes whose 35th is not the end marker
    lateEnd[34] = 0x00;
    lateEnd.push_back(0x55);
    printer.SetSearchAnswers({kReplyA,
                              WithCommand(kReplyA, 0x00), // another computer's search
                              shortReply, longReply, lateEnd, Bytes{0xAA}, kReplyB});
    sink.rows.push_back(Bytes(35, 0xEE)); // a row of an earlier search

    EthUdpSearch(sink);

    ASSERT_EQ(printer.Received().size(), 1u);
    EXPECT_EQ(printer.Received()[0].bytes, kSearchFrame);
    EXPECT_EQ(printer.Received()[0].from, NetnsLab::kComputerAddress);
    EXPECT_EQ(sink.rows, (std::vector<Bytes>{kReplyA, kReplyB}));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"clear", "row", "row", "msg " + std::to_string(ETH_MSG_SEARCH_FINISHED)}));
}

TEST_F(EthUdpTest, SearchWithoutPrintersFinishesWithAnEmptyList)
{
    // The computer's own search comes back to it and is passed over; the
    // receive time-out then ends the search.
    EthUdpSearch(sink);
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_SEARCH_FINISHED});
    EXPECT_EQ(printer.ReceivedBytes(), std::vector<Bytes>{kSearchFrame});
}

TEST_F(EthUdpTest, DatagramsFromTheComputersOwnAddressArePassedOver)
{
    // A reply-shaped datagram sent from the computer itself.
    const int own = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(own, 0);
    const int on = 1;
    ::setsockopt(own, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    printer.OnSearch([own] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        to.sin_port = htons(ETH_SETUP_PORT);
        ::sendto(own, kReplyB.data(), kReplyB.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    });
    printer.SetSearchAnswers({kReplyA}, 200);

    EthUdpSearch(sink);
    printer.Stop(); // the hook no longer runs
    ::close(own);

    EXPECT_EQ(sink.rows, std::vector<Bytes>{kReplyA});
    // The printer side did see the computer's datagram: it was on the wire.
    EXPECT_EQ(printer.ReceivedBytes(), (std::vector<Bytes>{kSearchFrame, kReplyB}));
}

TEST_F(EthUdpTest, SetSendsTheFrameThenApplyAfterTheAddressedPrintersAnswer)
{
    // Printer B answers first, then junk comes, then printer A, 250 ms
    // apart: only A's answer ends the wait. The computer's own set frame
    // coming back (same MAC, a reply's shape) must not end it either.
    Bytes junk = {0x01, 0x02};
    printer.SetSetAnswers({kReplyB, junk, WithCommand(kReplyA, 0x03)}, 250);

    EthUdpSet(sink, SetFrameForA());

    ASSERT_TRUE(printer.WaitReceived(2, 2000));
    const auto got = printer.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, kSetFrameA);
    EXPECT_EQ(got[1].bytes, WithCommand(kSetFrameA, ETH_CMD_APPLY));
    const auto answered = printer.AnswerTimes();
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_GT(got[1].at, answered[2]) << "apply was sent before the printer answered";
    EXPECT_EQ(sink.messages, (std::vector<EthMsg>{ETH_MSG_CONFIRM_CHANGE, ETH_MSG_UPDATE_COMPLETE}));
}

TEST_F(EthUdpTest, SetWithoutTheAddressedPrintersAnswerSendsApplyButDoesNotClaimCompletion)
{
    // Silence, only other printers and junk, or so much junk that the
    // receive budget runs out before the addressed printer could answer.
    const Bytes junk = {0x01, 0x02};
    const std::vector<Bytes> flood(300, junk);
    const struct {
        const char* name;
        std::vector<Bytes> answers;
    } cases[] = {
        {"silence", {}},
        {"other printer and junk", {kReplyB, junk, WithCommand(kReplyA, 0x00)}},
        {"flood of junk", flood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = printer.ReceivedBytes().size();
        // One answer a millisecond: the printer side keeps reading meanwhile,
        // so its own broadcasts coming back cannot crowd out the apply frame.
        printer.SetSetAnswers(c.answers, 1);
        RecordingSink s;
        EthUdpSet(s, SetFrameForA());
        ASSERT_TRUE(printer.WaitReceived(before + 2, 2000));
        const std::vector<Bytes> got = printer.ReceivedBytes();
        EXPECT_EQ(std::vector<Bytes>(got.begin() + long(before), got.end()),
                  (std::vector<Bytes>{kSetFrameA, WithCommand(kSetFrameA, ETH_CMD_APPLY)}));
        EXPECT_EQ(s.messages, (std::vector<EthMsg>{ETH_MSG_CONFIRM_CHANGE, ETH_MSG_NO_ANSWER}));
    }
}

TEST_F(EthUdpTest, SetAnsweredNoSendsNothing)
{
    sink.answers = {IDNO};
    EthUdpSet(sink, SetFrameForA());
    EXPECT_FALSE(printer.WaitReceived(1, 300));
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_CONFIRM_CHANGE});
}

TEST_F(EthUdpTest, PortTakenByAnotherProgramIsASystemErrorAndNothingIsSent)
{
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(ETH_SETUP_PORT);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    sink.rows.push_back(kReplyA);
    EthUdpSearch(sink);
    EXPECT_EQ(sink.messages, std::vector<EthMsg>{ETH_MSG_SYSTEM_ERROR_PLAIN});
    EXPECT_EQ(sink.rows.size(), 1u) << "the list of the last search stays";

    RecordingSink setSink;
    EthUdpSet(setSink, SetFrameForA());
    EXPECT_EQ(setSink.messages, std::vector<EthMsg>{ETH_MSG_SYSTEM_ERROR_PLAIN}) << "no question, no completion";

    ::close(other);
    EXPECT_FALSE(printer.WaitReceived(1, 300));
}

TEST_F(EthUdpTest, BroadcastThatCannotBeSentIsReportedNotCompleted)
{
    // Without a route the broadcast cannot leave the computer.
    ASSERT_TRUE(NetnsLab::Get().ComputerIp({"route", "del", "default", "dev", "nk0"}));
    struct RouteBack {
        ~RouteBack() { NetnsLab::Get().ComputerIp({"route", "add", "default", "dev", "nk0"}); }
    } routeBack;

    EthUdpSearch(sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"clear", "msg " + std::to_string(ETH_MSG_SYSTEM_ERROR)}));

    RecordingSink setSink;
    EthUdpSet(setSink, SetFrameForA());
    EXPECT_EQ(setSink.messages, (std::vector<EthMsg>{ETH_MSG_CONFIRM_CHANGE, ETH_MSG_SYSTEM_ERROR_PLAIN}));
    EXPECT_FALSE(printer.WaitReceived(1, 300));
}

} // namespace
