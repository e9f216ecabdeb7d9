#pragma once
// Every timeout and size bound of the FTP engine, named in one place.
// Timeouts measure silence: each wait for the peer restarts its clock whenever bytes move,
// so a transfer that keeps moving data never times out, however long it runs. No silence
// lasts longer than 20 seconds before the operation fails.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace lumaro::ftp_session {

struct FtpTimeouts {
    std::chrono::milliseconds connect{20000};      // name lookup and TCP connect, together
    std::chrono::milliseconds reply{20000};        // silence while waiting for a reply
    std::chrono::milliseconds dataConnect{10000};  // opening a data connection, either way
    std::chrono::milliseconds transfer{20000};     // silence on a data connection
};

// close() says QUIT but waits no longer than this for the answer: nothing depends on it.
inline constexpr std::chrono::milliseconds kQuitReplyWait{1000};

// A reply line longer than this, or a whole (multi-line) reply longer than kMaxReplyBytes,
// fails the operation: no honest server sends that much on the control connection.
inline constexpr std::size_t kMaxReplyLine = 8192;
inline constexpr std::size_t kMaxReplyBytes = 256 * 1024;
// A listing line longer than this is skipped.
inline constexpr std::size_t kMaxListLine = 64 * 1024;

// One listing may hold at most this many entries and bytes; past either bound it fails
// instead of filling the memory. Far beyond any real directory.
struct ListingLimits {
    std::uint64_t entries = 5'000'000;
    std::uint64_t bytes = std::uint64_t{2} << 30;
};

// Transfers move data in buffers of this size.
inline constexpr std::size_t kTransferBuffer = 1024 * 1024;

}  // namespace lumaro::ftp_session
