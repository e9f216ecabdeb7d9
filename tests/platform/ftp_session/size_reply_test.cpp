// parseSizeReply: the answer to SIZE, as servers give it.

#include <gtest/gtest.h>

#include "platform/ftp_session/ftp_reply.h"

namespace lumaro::ftp_session {
namespace {

// Only a 213 reply whose single line holds digits alone, with trailing blanks at most, gives a
// size; 18446744073709551615 is 2^64 − 1, the largest kept.
TEST(SizeReply, OnlyAPlainNumberAfter213IsASize) {
    struct Case {
        FtpReply reply;
        std::optional<std::uint64_t> size;
    };
    const Case cases[] = {
        {{213, {"213 1234"}}, 1234},
        {{213, {"213 0"}}, 0},
        {{213, {"213 5368709120"}}, 5368709120ull},  // over 4 GiB
        {{213, {"213 18446744073709551615"}}, 18446744073709551615ull},
        {{213, {"213 77  "}}, 77},
        {{213, {"213 18446744073709551616"}}, std::nullopt},  // past 64 bits
        {{213, {"213 -5"}}, std::nullopt},
        {{213, {"213 12 bytes"}}, std::nullopt},
        {{213, {"213 "}}, std::nullopt},
        {{213, {"213-1234", "213 End"}}, std::nullopt},
        {{550, {"550 Could not get file size."}}, std::nullopt},
        {{502, {"502 Command not implemented."}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The reply's joined text is streamed beside a failure to name the case.
        EXPECT_EQ(parseSizeReply(c.reply), c.size) << c.reply.joined();
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
