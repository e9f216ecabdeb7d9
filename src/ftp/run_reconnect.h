#pragma once
// What a run over many entries (upload, download, remote delete) does when its connection to
// the server is lost halfway: a server restarting, a router that forgot the connection. It
// logs in again at once and, while that fails, again after each of the client's growing
// waits (FtpClient::reconnectWaits), saying in the log how long it waits; once logged in, the
// interrupted operation is tried once more and the run goes on with the next entry. When every
// try failed, the server counts as gone for the rest of the run: each later operation fails at
// once without going to the server, so every entry is still counted and logged, promptly.
// A stop request, or the end of the session (a disconnect, the window closed), ends the
// waiting at once; the server then counts as gone as well.
//
// Threads: one run, on its own thread; the stop check reads flags other threads set.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ftp/ftp_client.h"

namespace lumaro::ftp {

// The log line before a wait, in whole seconds rounded up.
std::string reconnectWaitLine(std::chrono::milliseconds wait);
inline constexpr std::string_view kServerGoneLine = "无法重新连接到服务器，其余各项未能完成";
// The line once the session the run began in has ended (a disconnect, a connect to another
// server): the entries left are not tried, each counted and logged as failed.
inline constexpr std::string_view kSessionEndedLine = "已断开服务器，其余各项未能完成";

class RunReconnect {
public:
    using StopCheck = std::function<bool()>;
    using LogLine = std::function<void(const std::string&)>;

    // `session` is the client's sessionNumber when the run started.
    RunReconnect(FtpClient& ftp, std::uint64_t session, StopCheck stopRequested, LogLine log);

    // Runs `operation` (one call on the client, on this thread); when it failed because the
    // connection was lost, waits for the server and runs it once more. False at once, without
    // running it, once the server is gone.
    bool attempt(const std::function<bool()>& operation);
    // After a lost connection: logs in again, waiting between the tries as above. True when
    // logged in; false when the server is gone (every try failed, or the run was stopped).
    bool serverBack();
    bool gone() const { return m_gone; }
    // True once the session the run began in has ended: the run's entries left are not tried.
    // The first call that finds it ended logs kSessionEndedLine.
    bool sessionEnded();

private:
    bool stopped() const;
    bool brokenOff() const;
    // Sleeps `wait` in short steps; false as soon as the run is stopped.
    bool waitUnlessStopped(std::chrono::milliseconds wait) const;

    FtpClient& m_ftp;
    const std::uint64_t m_session;
    const StopCheck m_stopRequested;
    const LogLine m_log;
    bool m_gone = false;
    bool m_endLogged = false;
};

}  // namespace lumaro::ftp
