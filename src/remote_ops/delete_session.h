#pragma once
// The FTP operations of one remote delete run, and what the run does when the connection goes.
//
// An operation that lost its connection (ftp_session::connectionLost: closed, timed out, not
// logged in again, or refused by a server that then hung up), rather than one the server
// refused, is repeated once after the run has logged in again, through the run's RunReconnect
// as an upload's or download's is (its waits, log lines and stop request); that
// also covers a connection the server dropped while it sat idle. Deleting twice is harmless:
// what the first attempt removed, the second only fails to find. When the server does not
// come back, it counts as gone for the rest of the run: every later operation fails at once
// without going to the server, so a run over thousands of entries reports all its failures
// and its count promptly instead of waiting out a timeout for each.
//
// Threads: one run, on its worker thread.

#include <functional>
#include <string>
#include <vector>

#include "ftp/ftp_client.h"
#include "ftp/run_reconnect.h"
#include "platform/ftp_session/command_batch.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/list_parser.h"

namespace lumaro::remote_ops {

class DeleteSession {
public:
    DeleteSession(ftp::FtpClient& ftp, ftp::RunReconnect& reconnect)
        : m_ftp(ftp), m_reconnect(reconnect) {}

    bool deleteFile(const std::string& path);
    bool removeDirectory(const std::string& path);
    // DELE and RMD commands sent together (pipelined) and answered in order; `told` hears one
    // outcome for each (its index, and true when the entry is gone). A command left without a reply
    // because the connection failed is handled as a single operation that failed so: the first such
    // one is repeated once (after a new login), the ones after it are sent again; when the server
    // is gone they all fail at once. A repeat the server refuses counts as done when the entry is
    // no longer listed: the lost try may have removed it. Each outcome is told as soon as it is
    // known, in order, so that a run's lines about waiting for the server come after those of
    // the deletions answered before.
    using Told = std::function<void(std::size_t, bool)>;
    void runDeletions(const std::vector<ftp_session::PathCommand>& deletions, const Told& told);
    // Every entry of `directory`, its last part never read as a wildcard, links shown as links
    // where the server's LIST does; a listing whose data connection failed is tried twice.
    // False when the listing failed; the directory then counts as empty.
    bool listDirectory(const std::string& directory,
                       std::vector<ftp_session::RemoteEntry>& entries);

    bool lost() const { return m_reconnect.gone(); }

private:
    template <typename Operation>
    bool repeatOnce(const Operation& operation);
    bool runOne(const ftp_session::PathCommand& deletion);
    bool goneAfterAll(const ftp_session::PathCommand& deletion);

    ftp::FtpClient& m_ftp;
    ftp::RunReconnect& m_reconnect;
};

}  // namespace lumaro::remote_ops
