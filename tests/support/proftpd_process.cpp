// ProFTPD from the unpacked package: a configuration of its own in the work folder, a virtual
// user of its own password file chrooted into the root, in the foreground (-n).

#include <sys/stat.h>

#include <fstream>

#include "support/ftp_server_process.h"
#include "support/loopback_ports.h"
#include "support/server_spawn.h"
#include "support/unpacked_servers.h"

namespace lumaro::test {
namespace {

// Writes a fresh configuration for one attempt. Logs, scoreboard, pid file and password file all
// live in workDir. DefaultRoot ~ chroots the user into the home that the password file sets to
// root. The passive range is pasvMin to pasvMin + 50.
void writeConfig(const std::string& path, const std::string& workDir, std::uint16_t port,
                 std::uint16_t pasvMin, const ServerOptions& options) {
    std::ofstream out(path, std::ios::trunc);
    out << "ServerType standalone\nServerName \"lumaro test\"\n"
        << "DefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\n"
        << "Port " << port << "\nPassivePorts " << pasvMin << " " << pasvMin + 50 << "\n"
        << "User root\nGroup root\n"
        << "ScoreboardFile " << workDir << "/proftpd.scoreboard\n"
        << "PidFile " << workDir << "/proftpd.pid\n"
        << "SystemLog " << workDir << "/proftpd.system.log\n"
        << "TransferLog none\nWtmpLog off\nDelayTable none\nUseReverseDNS off\n"
        << "<IfModule mod_ctrls.c>\nControlsEngine off\n</IfModule>\n"
        << "AuthOrder mod_auth_file.c\nAuthUserFile " << workDir << "/proftpd.passwd\n"
        << "RequireValidShell off\nDefaultRoot ~\nUmask 022\nAllowOverwrite on\n"
        << "ModulePath " << unpackedProgram("usr/lib/proftpd") << "\n";
    // Denying PORT and EPRT leaves clients only passive mode.
    if (options.refuseActive) {
        out << "<Limit PORT EPRT>\nDenyAll\n</Limit>\n";
    }
    if (options.idleSessionTimeout > 0) {
        out << "TimeoutIdle " << options.idleSessionTimeout << "\n";
    }
    // TransferRate counts KiB, so the bytes are divided by 1024: 51200 gives 50 and 1536 gives
    // 1.5. RETR and STOR are both bounded, and 0 writes no limit.
    if (options.maxBytesPerSecond > 0) {
        out << "TransferRate RETR,STOR " << options.maxBytesPerSecond / 1024.0 << "\n";
    }
    // The protocols are fixed to TLS 1.2 and 1.3; the pyftpdlib-only TLS options have no effect
    // here.
    if (!options.tlsCertificate.empty()) {
        // TLS for the login and every data connection, which must resume the control
        // connection's session (mod_tls's default).
        out << "LoadModule mod_tls.c\nTLSEngine on\nTLSRequired on\n"
            << "TLSRSACertificateFile " << options.tlsCertificate << "\n"
            << "TLSRSACertificateKeyFile " << options.tlsKey << "\n"
            << "TLSProtocol TLSv1.2 TLSv1.3\nTLSVerifyClient off\n"
            << "TLSLog " << workDir << "/proftpd.tls.log\n";
    }
}

}  // namespace

std::unique_ptr<FtpServerProcess> FtpServerProcess::startProftpd(const std::string& root,
                                                                 const std::string& workDir,
                                                                 const ServerOptions& options,
                                                                 std::string& error) {
    // A missing unpacked server, or a user who is not root, ends here with the reason as `error`,
    // before anything is written.
    error = unpackedServerUnavailable(UnpackedServer::Proftpd);
    if (!error.empty()) {
        return nullptr;
    }
    std::string area;
    uid_t uid = 0;
    gid_t gid = 0;
    // Supplies the writable area and the uid and gid the virtual user works as; on failure `error`
    // is already set.
    if (!prepareVirtualUserArea(root, area, uid, gid, error)) {
        return nullptr;
    }
    // One passwd-style line: name, hash, uid, gid, empty comment, home, shell. The home is root,
    // so DefaultRoot ~ chroots into it.
    const std::string passwdFile = workDir + "/proftpd.passwd";
    std::ofstream(passwdFile, std::ios::trunc) << "lumaro:" << kVirtualUserHash << ":" << uid << ":"
                                               << gid << "::" << root << ":/bin/sh\n";
    ::chmod(passwdFile.c_str(), 0600);  // ProFTPD refuses a password file others can read
    const std::string config = workDir + "/proftpd.conf";
    const std::string log = workDir + "/proftpd.log";
    // Up to three starts, since a port free when picked may be taken before ProFTPD binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint16_t port = options.port != 0 ? options.port : freeLoopbackPort();
        // The passive range gets a newly picked start on each attempt; with options.port set, the
        // control port stays the same.
        writeConfig(config, workDir, port, freeLoopbackPort(), options);
        const pid_t pid =
            spawnServer({unpackedProgram("usr/sbin/proftpd"), "-n", "-c", config}, -1, log);
        if (pid < 0) {
            error = "cannot start ProFTPD";
            return nullptr;
        }
        // The client logs in as the virtual user and sees the writable area as /pub inside the
        // chroot.
        if (waitUntilListening(pid, port)) {
            return std::unique_ptr<FtpServerProcess>(
                new FtpServerProcess(pid, port, "lumaro", "secret", area, "/pub"));
        }
        stopServer(pid);  // the port was taken meanwhile: try another
    }
    // Startup errors may be in either log, so both are named.
    error = "ProFTPD did not start; see " + log + " and " + workDir + "/proftpd.system.log";
    return nullptr;
}

}  // namespace lumaro::test
