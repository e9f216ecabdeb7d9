#pragma once
// SftpTransport over the "sftp" subsystem channel of a libssh session. It owns the session,
// the channel and the TCP socket under them; the AbortSignal the link was opened with must
// outlive it (trigger() shuts the socket down, which ends every wait of libssh).

#include <chrono>
#include <string>

#include "platform/ftp_session/abort_signal.h"
#include "platform/sftp_session/sftp_transport.h"
#include "platform/sftp_session/ssh_handles.h"

namespace lumaro::sftp_session {

class SshChannelTransport final : public SftpTransport {
public:
    SshChannelTransport(ftp_session::AbortSignal& abort, ftp_session::TrackedSocket socket,
                        SessionHandle session, ChannelHandle channel);
    ~SshChannelTransport() override;

    bool send(std::string_view data) override;
    long receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) override;
    bool isOpen() override;
    void close() override;
    std::string why() const override { return m_why; }

private:
    bool failWith(const std::string& why);

    ftp_session::AbortSignal& m_abort;
    // Declared before the session so that it is closed after libssh let go of it.
    ftp_session::TrackedSocket m_socket;
    SessionHandle m_session;
    ChannelHandle m_channel;
    std::string m_why;
};

}  // namespace lumaro::sftp_session
