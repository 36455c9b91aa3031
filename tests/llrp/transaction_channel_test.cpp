// The transaction channel against a reader that stops reading: a send that
// cannot complete ends with the response time-out instead of holding the
// sender, and the send lock, for ever.
#include "events/rfid_global_data.h"
#include "llrp/transaction_channel.h"
#include "llrp_wire/loopback_peer.h"
#include "log/error_manager.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace rfidlink::llrp {
namespace {

// A client socket connected to a loopback peer that never reads, both with
// small buffers so that a few frames fill them.
struct UnreadConnection {
    UnreadConnection()
    {
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(peer.port());
        EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        EXPECT_TRUE(peer.Accept());
        ::setsockopt(peer.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    testing::LoopbackPeer peer;
    int client = -1;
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

    UnreadConnection sockets;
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
