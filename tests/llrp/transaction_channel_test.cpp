// The transaction channel against a reader that stops reading: a send that
// cannot complete ends with the response time-out instead of holding the
// sender, and the send lock, for ever.
#include "events/rfid_global_data.h"
#include "llrp/transaction_channel.h"
#include "log/error_manager.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace rfidlink::llrp {
namespace {

// A connected loopback pair; the reader's end is never read.
struct SocketPair {
    SocketPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Small buffers on both ends, so a few frames fill them.
        const int small = 4096;
        ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&address), length), 0);
        reader = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::close(listener);
    }
    ~SocketPair()
    {
        if (reader >= 0)
            ::close(reader);
    }
    int client = -1;
    int reader = -1;
};

TEST(TransactionChannelTest, ASendToAReaderThatStopsReadingEndsWithTheResponseTimeout)
{
    log::CErrorManager errors;
    events::CRfidGlobalData global{&errors};
    SessionState state;
    state.Move(Connected);
    LinkWatch link;
    auto shutdown = platform::EventObject::Create(true, false);
    TransactionChannel channel(errors, global, state, link, *shutdown, 1);
    channel.SetResponseTimeout(50);

    SocketPair sockets;
    Connection connection;
    ASSERT_TRUE(connection.Adopt(sockets.client).ok());
    channel.Attach(&connection);

    Message big(Msg::CUSTOM_MESSAGE, 1);
    big.Set(Field::VendorIdentifier, uint32_t{161}).Set(Field::MessageSubtype, uint8_t{1});
    big.SetBytes(Field::Data, std::vector<uint8_t>(64 * 1024, 0xAB));
    // The buffers hold a few of these at most; whatever they hold, the send
    // that finds them full gives up after 50 ms.
    RFID_STATUS status = RFID_API_SUCCESS;
    int sent = 0;
    while (sent < 1000 && (status = channel.Send(big)) == RFID_API_SUCCESS)
        ++sent;
    EXPECT_EQ(status, RFID_API_SEND_FAILED);
    EXPECT_LT(sent, 1000);
    // The send lock is free again: the next send fails at once (the stream
    // stopped part-way through a frame) instead of waiting behind the first.
    EXPECT_EQ(channel.Send(big), RFID_API_SEND_FAILED);
    channel.Attach(nullptr);
}

} // namespace
} // namespace rfidlink::llrp
