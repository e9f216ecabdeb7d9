// The one rule for a connection lost under an operation, which every run over many entries
// (uploads, downloads, remote deletes) and every protocol asks.
#include <gtest/gtest.h>

#include "platform/ftp_session/connection_lost.h"

namespace lumaro::ftp_session {
namespace {

TEST(ConnectionLost, AFailureThatLeftTheConnectionClosedIsALoss) {
    using K = FtpErrorKind;
    const struct {
        K kind;
        bool open;
        bool lost;
    } cases[] = {
        {K::ConnectionClosed, false, true},
        {K::Timeout, false, true},
        {K::ReplyMalformed, false, true},
        {K::NotConnected, false, true},
        {K::LoginRefused, false, true},
        {K::ConnectFailed, false, true},
        {K::Aborted, false, true},         // a stop or disconnect is seen by the run itself
        {K::CommandRefused, false, true},  // refused, and the server hung up ("421")
        {K::DataConnection, false, true},
        {K::TransferIncomplete, false, true},
        {K::CommandRefused, true, false},  // the server said no and goes on
        {K::DataConnection, true, false},
        {K::TransferIncomplete, true, false},
        {K::ListingTooLarge, true, false},
        {K::Timeout, true, false},  // the connection is still there to use
        {K::None, false, false},
        {K::InvalidArgument, false, false},
        {K::LocalFile, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectionLost(c.kind, c.open), c.lost)
            << errorKindName(c.kind) << (c.open ? " open" : " closed");
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
