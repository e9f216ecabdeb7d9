#pragma once
// The message log's line after a connect that failed: why, as the server or the system gave
// it ("连接服务器失败：530 Login incorrect.", "连接服务器失败：连接被拒绝"). Pure.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp_session/ftp_error.h"

namespace lumaro::ftp {

inline constexpr std::string_view kConnectFailedPrefix = "连接服务器失败：";
inline constexpr std::string_view kHostNotFound = "找不到主机";
inline constexpr std::string_view kConnectionRefused = "连接被拒绝";
inline constexpr std::string_view kConnectTimedOut = "连接超时";
inline constexpr std::string_view kNetworkUnreachable = "网络不可达";
inline constexpr std::string_view kHostUnreachable = "无法访问主机";
inline constexpr std::string_view kServerSilent = "服务器没有应答";
inline constexpr std::string_view kServerClosed = "服务器关闭了连接";
inline constexpr std::string_view kReplyUnreadable = "服务器的应答无法识别";
inline constexpr std::string_view kConnectInterrupted = "连接已中断";
inline constexpr std::string_view kInvalidServerSettings = "端口、用户名或密码无效";
inline constexpr std::string_view kInvalidPortText = "端口无效";

// The line for a connect that failed with `error`; nullopt for the encryption failures, which
// have lines of their own.
std::optional<std::string> connectFailedLine(const ftp_session::FtpError& error);

// A server's reply as the log shows it: its lines joined by a blank, UTF-8 read as such,
// anything else read as GBK.
std::string serverReplyText(std::string_view reply);

}  // namespace lumaro::ftp
