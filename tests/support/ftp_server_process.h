#pragma once
// Real FTP servers for tests, each a child process on 127.0.0.1 with a temporary root,
// stopped by its PID when the object goes away (never left running).
//
// pyftpdlib: MLSD and UTF-8 names; user "lumaro", password "secret" (and anonymous, read and
//   write), runs as the test's user; the whole root is the writable area.
// vsftpd: LIST only; anonymous login with write rights, standalone; names travel as raw bytes
//   unless utf8 is asked for. Started by root it chroots into the root and works as user
//   "ftp", which may not own the root itself: the writable area is the folder "pub" in it.
//   Started by another user it runs as that user without chroot, so clients see real paths.
// pure-ftpd and ProFTPD: unpacked from their Debian packages by scripts/setup (installed, they
//   would conflict with vsftpd); see unpacked_servers.h. Started by root only: the virtual
//   user "lumaro", password "secret", is chrooted into the root and works as user "ftp"; the
//   writable area is the folder "pub" in it. Both announce UTF8 and keep names as bytes;
//   pure-ftpd answers LIST and MLSD, ProFTPD LIST and MLSD too.
// Tests work inside writableArea() (local) which clients see as remoteArea().

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lumaro::test {

// How a TLS server breaks the handshake of every data connection.
enum class DataHandshakeFault { None, Garbage, Closed, Stalled };
// Which data connections a TLS server ends without close_notify: none, all, or those of RETR.
enum class DataEndFault { None, Every, FilesOnly };

struct ServerOptions {
    int maxConnectionsPerIp = 0;  // pyftpdlib only; 0 = no limit
    bool utf8 = false;            // vsftpd only: utf8_filesystem (announces UTF8)
    // PORT and EPRT refused, so clients go passive (pure-ftpd has no such switch: asking it of
    // pure-ftpd is an error).
    bool refuseActive = false;
    const char* address = "127.0.0.1";  // pyftpdlib only: "::1" for IPv6
    // pyftpdlib only: names on the disk that are not UTF-8 (GBK names) are listed and reached
    // as their own bytes; by default pyftpdlib lists them with "?" and cannot reach them.
    bool rawNames = false;
    // pyftpdlib only: every command and reply goes to WORKDIR/pyftpdlib.log ("<- CWD x",
    // "-> 250 ..."), so a test of a program run from outside sees what it asked the server.
    bool logCommands = false;

    // TLS: the server's certificate and key (PEM files); empty: the server offers no TLS.
    // pyftpdlib runs its TLS handler, which then requires TLS on both connections; vsftpd
    // requires it for the login and the data (force_anon_*_ssl) and wants data connections to
    // resume the control connection's session (require_ssl_reuse); so do pure-ftpd (-Y 3)
    // and ProFTPD (mod_tls with TLSRequired on).
    std::string tlsCertificate;
    std::string tlsKey;
    bool tlsOldOnly = false;   // pyftpdlib only: TLS 1.0 and 1.1, nothing newer
    bool refuseProtP = false;  // pyftpdlib only: PROT P answered 534
    bool implicitTls = false;  // vsftpd only: the handshake before the greeting
    // pyftpdlib only: data connections show this certificate and key instead (and so cannot
    // resume the control connection's session), as a server in the middle would.
    std::string dataCertificate;
    std::string dataKey;
    DataHandshakeFault dataHandshakeFault = DataHandshakeFault::None;  // pyftpdlib only
    // pyftpdlib only: which data connections, their data all sent, end with a bare close of
    // the socket and no TLS close_notify, as when a man in the middle cuts them.
    DataEndFault dataEndFault = DataEndFault::None;
    // pyftpdlib TLS only: no SIZE command (FEAT leaves it out); its 150 replies name no size
    // either, so nothing tells a download's size.
    bool noSizeCommand = false;
    std::uint16_t port = 0;  // this port instead of a free one
    // Data connections send at most this many bytes a second (0: no bound), so that a test
    // can catch a download halfway (pure-ftpd and ProFTPD count in whole KiB).
    int maxBytesPerSecond = 0;
    // vsftpd and ProFTPD: the idle session timeout, seconds (0: the server's default).
    int idleSessionTimeout = 0;
};

// The makes of real server the tests run.
enum class ServerMake { Pyftpdlib, Vsftpd, PureFtpd, Proftpd };
const char* serverMakeName(ServerMake make);
// Why a server of this make cannot be started here, "" when it can (pure-ftpd and ProFTPD
// need scripts/setup to have unpacked them, and root). A test skips with it.
std::string serverMakeUnavailable(ServerMake make);

class FtpServerProcess {
public:
    // The server of `make` (one of the start functions below).
    static std::unique_ptr<FtpServerProcess> start(ServerMake make, const std::string& root,
                                                   const std::string& workDir,
                                                   const ServerOptions& options,
                                                   std::string& error);
    // `root` is served; `workDir` holds the server's config and logs. Both must exist.
    // Returns null (with `error` set) when the server cannot be started.
    static std::unique_ptr<FtpServerProcess> startPyftpdlib(const std::string& root,
                                                            const std::string& workDir,
                                                            const ServerOptions& options,
                                                            std::string& error);
    static std::unique_ptr<FtpServerProcess> startVsftpd(const std::string& root,
                                                         const std::string& workDir,
                                                         const ServerOptions& options,
                                                         std::string& error);
    // Return null with `error` naming the reason when the unpacked server is missing or the
    // test does not run as root (unpackedServerUnavailable says so beforehand).
    static std::unique_ptr<FtpServerProcess> startPureFtpd(const std::string& root,
                                                           const std::string& workDir,
                                                           const ServerOptions& options,
                                                           std::string& error);
    static std::unique_ptr<FtpServerProcess> startProftpd(const std::string& root,
                                                          const std::string& workDir,
                                                          const ServerOptions& options,
                                                          std::string& error);
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    std::uint16_t port() const { return m_port; }
    const std::string& writableArea() const { return m_localArea; }
    // "" when the area is the server's "/", else its remote path without a trailing "/".
    const std::string& remoteArea() const { return m_remoteArea; }
    const char* user() const { return m_user; }
    const char* password() const { return m_password; }

private:
    FtpServerProcess(pid_t pid, std::uint16_t port, const char* user, const char* password,
                     std::string localArea, std::string remoteArea)
        : m_pid(pid),
          m_port(port),
          m_user(user),
          m_password(password),
          m_localArea(std::move(localArea)),
          m_remoteArea(std::move(remoteArea)) {}

    pid_t m_pid;
    std::uint16_t m_port;
    const char* m_user;
    const char* m_password;
    std::string m_localArea;
    std::string m_remoteArea;
};

}  // namespace lumaro::test
