#include "platform/sftp_session/ssh_channel_transport.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumaro::sftp_session {
namespace {

// The polite end of a link waits no longer than this for the peer.
constexpr long kCloseWaitMicroseconds = 500'000;

// libssh reads and writes at most 32 bits of count at a time.
constexpr std::size_t kMaxChunk = std::numeric_limits<std::int32_t>::max();

}  // namespace

SshChannelTransport::SshChannelTransport(ftp_session::AbortSignal& abort,
                                         ftp_session::TrackedSocket socket, SessionHandle session,
                                         ChannelHandle channel)
    : m_abort(abort),
      m_socket(std::move(socket)),
      m_session(std::move(session)),
      m_channel(std::move(channel)) {}

SshChannelTransport::~SshChannelTransport() {
    close();
}

bool SshChannelTransport::failWith(const std::string& why) {
    m_why = m_abort.triggered() ? std::string("aborted") : why;
    return false;
}

bool SshChannelTransport::send(std::string_view data) {
    if (!m_channel) {
        return failWith("the SSH channel is closed");
    }
    // In blocking mode libssh writes what the peer's window takes and waits for more window.
    while (!data.empty()) {
        if (m_abort.triggered()) {
            return failWith("aborted");
        }
        const auto chunk = static_cast<std::uint32_t>(std::min(data.size(), kMaxChunk));
        const int written = ssh_channel_write(m_channel.get(), data.data(), chunk);
        if (written < 0) {
            return failWith(std::string("SSH channel write failed: ") +
                            ssh_get_error(m_session.get()));
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

long SshChannelTransport::receive(char* buffer, std::size_t size,
                                  std::chrono::milliseconds timeout) {
    if (!m_channel) {
        failWith("the SSH channel is closed");
        return -1;
    }
    if (m_abort.triggered()) {
        failWith("aborted");
        return -1;
    }
    const auto chunk = static_cast<std::uint32_t>(std::min(size, kMaxChunk));
    const auto wait = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
        timeout.count(), 0, std::numeric_limits<int>::max()));
    const int got = ssh_channel_read_timeout(m_channel.get(), buffer, chunk, 0, wait);
    if (got > 0) {
        return got;
    }
    if (got < 0 || m_abort.triggered()) {
        failWith(std::string("SSH channel read failed: ") + ssh_get_error(m_session.get()));
        return -1;
    }
    // libssh returns 0 both when the wait ran out and when the stream ended.
    if (ssh_channel_is_eof(m_channel.get()) || !ssh_channel_is_open(m_channel.get()) ||
        !ssh_is_connected(m_session.get())) {
        failWith("the server ended the SSH channel");
        return -1;
    }
    return 0;
}

bool SshChannelTransport::isOpen() {
    if (!m_channel || m_abort.triggered() || !ssh_is_connected(m_session.get())) {
        return false;
    }
    // libssh learns of a server that hung up only by reading: take in what has come, without
    // waiting, so an idle link the server closed is seen before the next request goes out.
    const int polled = ssh_channel_poll_timeout(m_channel.get(), 0, 0);
    if (polled == SSH_ERROR || polled == SSH_EOF) {
        return false;
    }
    return ssh_is_connected(m_session.get()) && ssh_channel_is_open(m_channel.get()) &&
           !ssh_channel_is_eof(m_channel.get());
}

void SshChannelTransport::close() {
    if (!m_session) {
        return;
    }
    if (!m_abort.triggered() && ssh_is_connected(m_session.get())) {
        // Every wait of the goodbye is short: nothing depends on the peer hearing it.
        long wait = kCloseWaitMicroseconds;
        long none = 0;
        ssh_options_set(m_session.get(), SSH_OPTIONS_TIMEOUT, &none);
        ssh_options_set(m_session.get(), SSH_OPTIONS_TIMEOUT_USEC, &wait);
        if (m_channel && ssh_channel_is_open(m_channel.get())) {
            ssh_channel_send_eof(m_channel.get());
            ssh_channel_close(m_channel.get());
        }
        // The channel goes first: ssh_disconnect() frees every channel still held.
        m_channel.reset();
        ssh_disconnect(m_session.get());
    }
    m_channel.reset();
    m_session.reset();
    m_socket.reset();
}

}  // namespace lumaro::sftp_session
