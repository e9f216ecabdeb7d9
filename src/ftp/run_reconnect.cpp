/*
 * Carries out RunReconnect: attempt runs an operation and calls serverBack only when the client
 * reports a lost connection. serverBack walks the client's reconnect waits, sleeping in steps that
 * watch for a stop and logging in again after each wait. Once the waits run out or a stop cuts one
 * short, m_gone is set and stays set, so every later attempt returns false without touching the
 * server.
 */
#include "ftp/run_reconnect.h"

#include <algorithm>
#include <thread>

namespace lumaro::ftp {

namespace {

// How often a wait looks at the stop request: short enough that a stop feels immediate.
constexpr std::chrono::milliseconds kStopCheckStep{20};

}  // namespace

std::string reconnectWaitLine(std::chrono::milliseconds wait) {
    // Rounds up to whole seconds, at least 1: 1500 ms gives (1500+999)/1000 = 2.
    const long long seconds = std::max<long long>(1, (wait.count() + 999) / 1000);
    return "与服务器的连接已断开，" + std::to_string(seconds) + " 秒后重新连接";
}

RunReconnect::RunReconnect(FtpClient& ftp, std::uint64_t session, StopCheck stopRequested,
                           LogLine log)
    : m_ftp(ftp),
      m_session(session),
      m_stopRequested(std::move(stopRequested)),
      m_log(std::move(log)) {}

bool RunReconnect::attempt(const std::function<bool()>& operation) {
    if (m_gone) {
        return false;
    }
    if (operation()) {
        return true;
    }
    // Only a lost connection earns the single retry; any other failure returns false and leaves
    // m_gone clear.
    return m_ftp.lastFailureLostConnection() && serverBack() && operation();
}

bool RunReconnect::serverBack() {
    if (m_gone) {
        return false;
    }
    for (const std::chrono::milliseconds wait : m_ftp.reconnectWaits()) {
        if (wait.count() > 0) {
            m_log(reconnectWaitLine(wait));
        }
        if (!waitUnlessStopped(wait)) {
            break;
        }
        // A login broken off by another run's stop is tried once more at once, without waiting for
        // the next step.
        if (m_ftp.loginAgain() || (brokenOff() && m_ftp.loginAgain())) {
            return true;
        }
    }
    m_gone = true;
    // The gone line is logged only when the waits ran out, not after a stop or an ended session.
    if (!stopped()) {
        m_log(std::string(kServerGoneLine));
    }
    return false;
}

bool RunReconnect::sessionEnded() {
    if (m_ftp.sessionNumber() == m_session) {
        return false;
    }
    if (!m_endLogged) {
        m_endLogged = true;
        m_log(std::string(kSessionEndedLine));
    }
    return true;
}

// The try was broken off by another run's stop (interruptLoginsAgain), not by this run's: it
// is made again at once.
bool RunReconnect::brokenOff() const {
    return m_ftp.lastError().kind == ftp_session::FtpErrorKind::Aborted && !stopped();
}

bool RunReconnect::stopped() const {
    return m_ftp.sessionNumber() != m_session || (m_stopRequested && m_stopRequested());
}

bool RunReconnect::waitUnlessStopped(std::chrono::milliseconds wait) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!stopped()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return true;
        }
        // Sleeps at most 20 ms per step and never past the end, so a stop is seen within one step.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStopCheckStep, end - now));
    }
    return false;
}

}  // namespace lumaro::ftp
