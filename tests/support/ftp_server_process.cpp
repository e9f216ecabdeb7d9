/*
 * Starts real FTP servers as child processes for the tests and wraps each in an FtpServerProcess
 * that holds its pid, port, login and areas, and stops the pid when destroyed. start picks one of
 * four start functions by make. pyftpdlib runs one of two embedded Python scripts under the system
 * interpreter. Its options go in as positional arguments, and the child prints its port through a
 * pipe. vsftpd gets a config file written into workDir and up to three tries on freshly picked
 * ports, with waitUntilListening deciding whether each try worked.
 */
#include "support/ftp_server_process.h"

#include "support/loopback_ports.h"
#include "support/server_spawn.h"
#include "support/unpacked_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace lumaro::test {
namespace {

// The server: serves argv[1], limits connections per address to argv[2] (0 = none),
// refuses active mode when argv[3] is 1, listens on address argv[4], serves non-UTF-8 names as
// their bytes when argv[5] is 1, logs every command and reply when argv[6] is 1, sends and
// receives at most argv[7] bytes a second on data connections (0 = no bound), listens on port
// argv[8] (0: any), prints its port on stdout, then runs until killed.
constexpr const char* kPyftpdlibScript = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
root, limit, refuse_active, address = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1', sys.argv[4]
raw_names = sys.argv[5] == '1'
if sys.argv[6] == '1':
    import logging
    from pyftpdlib.log import config_logging
    config_logging(level=logging.DEBUG)
rate = int(sys.argv[7])
auth = DummyAuthorizer()
auth.add_user('lumaro', 'secret', root, perm='elradfmwMT')
auth.add_anonymous(root, perm='elradfmwMT')
class Handler(FTPHandler):
    def ftp_PORT(self, line):
        if refuse_active:
            self.respond('500 Active mode is off.')
        else:
            FTPHandler.ftp_PORT(self, line)
    def ftp_EPRT(self, line):
        if refuse_active:
            self.respond('500 Active mode is off.')
        else:
            FTPHandler.ftp_EPRT(self, line)
Handler.authorizer = auth
Handler.use_encoding = 'utf8'
if raw_names:
    Handler.unicode_errors = 'surrogateescape'
Handler.timeout = 60
if rate:
    class Throttled(ThrottledDTPHandler):
        read_limit = rate
        write_limit = rate
    Handler.dtp_handler = Throttled
    Handler.use_sendfile = False  # sendfile() would pass the bound by
server = FTPServer((address, int(sys.argv[8])), Handler)
server.max_cons_per_ip = limit
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

// The TLS server: serves argv[1] on argv[2]:argv[3] (port 0: any) with the certificate argv[4]
// and key argv[5]; TLS 1.0/1.1 only when argv[6] is 1; PROT answered 534 when argv[7] is 1;
// data connections with the certificate argv[8] and key argv[9] when they are not empty;
// argv[10] breaks every data connection's handshake: "garbage" (bytes that are no TLS record
// come first), "close" (closed at once) or "stall" (open and silent); argv[11] ends data
// connections without close_notify: "every" one, or those of "files" (RETR); SIZE is not
// offered when argv[12] is 1. Prints its port, then runs until killed.
constexpr const char* kPyftpdlibTlsScript = R"PY(
import sys
from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer
root, address, port, cert, key = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
old_only, refuse_prot = sys.argv[6] == '1', sys.argv[7] == '1'
auth = DummyAuthorizer()
auth.add_user('lumaro', 'secret', root, perm='elradfmwMT')
auth.add_anonymous(root, perm='elradfmwMT')
class Handler(TLS_FTPHandler):
    def ftp_PROT(self, line):
        if refuse_prot:
            self.respond('534 PROT P is not available.')
        else:
            TLS_FTPHandler.ftp_PROT(self, line)
Handler.certfile = cert
Handler.keyfile = key
if old_only:
    context = SSL.Context(SSL.TLS_METHOD)
    context.set_min_proto_version(SSL.TLS1_VERSION)
    context.set_max_proto_version(SSL.TLS1_1_VERSION)
    context.set_cipher_list(b'DEFAULT:@SECLEVEL=0')
    context.use_certificate_chain_file(cert)
    context.use_privatekey_file(key)
    Handler.ssl_context = context
if sys.argv[8]:
    data_context = SSL.Context(SSL.TLS_METHOD)
    data_context.use_certificate_chain_file(sys.argv[8])
    data_context.use_privatekey_file(sys.argv[9])
    class DataHandler(TLS_DTPHandler):
        def __init__(self, sock, cmd_channel):
            super(TLS_DTPHandler, self).__init__(sock, cmd_channel)
            if self.cmd_channel._prot:
                self.secure_connection(data_context)
    Handler.dtp_handler = DataHandler
fault = sys.argv[10]
if fault:
    import socket
    class BrokenDataHandler(TLS_DTPHandler):
        def __init__(self, sock, cmd_channel):
            if fault == 'garbage':
                sock.sendall(b'\x00 this is no TLS record \r\n' * 16)
            elif fault == 'close':
                sock.shutdown(socket.SHUT_RDWR)
            super().__init__(sock, cmd_channel)
        def secure_connection(self, ssl_context):
            if fault != 'stall':
                super().secure_connection(ssl_context)
        def readable(self):
            return fault != 'stall' and super().readable()
        def push_with_producer(self, producer):
            if fault != 'stall':
                super().push_with_producer(producer)
    Handler.dtp_handler = BrokenDataHandler
if sys.argv[11]:
    class BareEndDataHandler(Handler.dtp_handler):
        def close(self):
            if sys.argv[11] == 'every' or self.file_obj is not None:
                self._ssl_established = False  # no close_notify: the socket just closes
            super().close()
    Handler.dtp_handler = BareEndDataHandler
if sys.argv[12] == '1':
    Handler.proto_cmds = {k: v for k, v in Handler.proto_cmds.items() if k != 'SIZE'}
Handler.tls_control_required = True
Handler.tls_data_required = True
Handler.authorizer = auth
Handler.use_encoding = 'utf8'
Handler.timeout = 60
server = FTPServer((address, port), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

// Gives the word the TLS script compares argv[10] against. None gives "", which the script's `if
// fault:` treats as no fault, so the argument stays present but empty.
const char* dataHandshakeFaultName(DataHandshakeFault fault) {
    switch (fault) {
        case DataHandshakeFault::Garbage:
            return "garbage";
        case DataHandshakeFault::Closed:
            return "close";
        case DataHandshakeFault::Stalled:
            return "stall";
        case DataHandshakeFault::None:
            break;
    }
    // Reached for None and for any value outside the enum.
    return "";
}

// Same scheme for argv[11]: "every" or "files", while "" leaves BareEndDataHandler uninstalled.
const char* dataEndFaultName(DataEndFault fault) {
    switch (fault) {
        case DataEndFault::Every:
            return "every";
        case DataEndFault::FilesOnly:
            return "files";
        case DataEndFault::None:
            break;
    }
    return "";
}

}  // namespace

// The script is chosen by whether tlsCertificate is set. The TLS script gets no
// maxConnectionsPerIp, refuseActive, rawNames, logCommands or maxBytesPerSecond, and the plain one
// gets no TLS field, so those options are silently dropped.
std::unique_ptr<FtpServerProcess> FtpServerProcess::startPyftpdlib(const std::string& root,
                                                                   const std::string& workDir,
                                                                   const ServerOptions& options,
                                                                   std::string& error) {
    // The write end goes to the child and the read end is where the script's printed port arrives;
    // when pipe2 fails, nothing has been started yet.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return nullptr;
    }
    // pyftpdlib is installed for the system interpreter only.
    const std::vector<std::string> arguments =
        options.tlsCertificate.empty()
            ? std::vector<std::string>{"/usr/bin/python3",
                                       "-c",
                                       kPyftpdlibScript,
                                       root,
                                       std::to_string(options.maxConnectionsPerIp),
                                       options.refuseActive ? "1" : "0",
                                       options.address,
                                       options.rawNames ? "1" : "0",
                                       options.logCommands ? "1" : "0",
                                       std::to_string(options.maxBytesPerSecond),
                                       std::to_string(options.port)}
            : std::vector<std::string>{"/usr/bin/python3",
                                       "-c",
                                       kPyftpdlibTlsScript,
                                       root,
                                       options.address,
                                       std::to_string(options.port),
                                       options.tlsCertificate,
                                       options.tlsKey,
                                       options.tlsOldOnly ? "1" : "0",
                                       options.refuseProtP ? "1" : "0",
                                       options.dataCertificate,
                                       options.dataKey,
                                       dataHandshakeFaultName(options.dataHandshakeFault),
                                       dataEndFaultName(options.dataEndFault),
                                       options.noSizeCommand ? "1" : "0"};
    // Each vector's order must match the script's argv positions: argv[1] is root, so
    // std::to_string(options.port) is argv[8] of the plain script and argv[3] of the TLS one. The
    // parent's copy of the write end is closed at once so that read() sees end-of-file when the
    // child exits instead of waiting out the poll.
    pid_t pid = spawnServer(arguments, pipeFds[1], workDir + "/pyftpdlib.log");
    ::close(pipeFds[1]);
    // Both pipe ends are closed on this path, and no child is left to stop.
    if (pid < 0) {
        ::close(pipeFds[0]);
        error = "cannot start /usr/bin/python3";
        return nullptr;
    }
    // Collects output until a newline arrives, read() hits end-of-file or an error, or poll finds
    // nothing for 10 seconds. Each wait restarts the 10 seconds, so a slow trickle can take longer
    // in total.
    std::string line;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char buffer[64];
        // Reads in 64-byte pieces; bytes after the newline are kept in `line` but atoi stops
        // before them.
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // atoi takes the leading digits, so "2121\n" gives 2121, while an empty line, a timeout or
    // text without leading digits gives 0.
    int port = std::atoi(line.c_str());
    // Every failure to read a port ends here. The child is stopped so it is not left running, and
    // its output is in the log handed to spawnServer.
    if (port <= 0 || port > 65535) {
        stopServer(pid);
        error = "pyftpdlib did not start; see " + workDir + "/pyftpdlib.log";
        return nullptr;
    }
    // The credentials are the ones both scripts add with add_user. The whole root is the writable
    // area, and the remote area "" means the server's "/".
    return std::unique_ptr<FtpServerProcess>(
        new FtpServerProcess(pid, static_cast<std::uint16_t>(port), "lumaro", "secret", root, ""));
}

std::unique_ptr<FtpServerProcess> FtpServerProcess::startVsftpd(const std::string& root,
                                                                const std::string& workDir,
                                                                const ServerOptions& options,
                                                                std::string& error) {
    // Used as secure_chroot_dir in the config; mkdir's failure, for instance when the folder is
    // left from an earlier start in the same workDir, is ignored.
    std::string emptyDir = workDir + "/vsftpd-empty";
    ::mkdir(emptyDir.c_str(), 0755);
    // Decides whether vsftpd chroots and works as user ftp (as root) or runs as the launching user
    // without chroot.
    const bool privileged = ::geteuid() == 0;
    // pub is the writable area either way; its mkdir and the chmod below also ignore failures.
    std::string area = root + "/pub";
    ::mkdir(area.c_str(), 0755);
    ::chmod(root.c_str(), 0755);
    if (privileged) {
        // Anonymous sessions work as user "ftp" inside a chroot whose root they may not write.
        passwd* ftpUser = ::getpwnam("ftp");
        // Either failure returns before any process starts, leaving the folders made above in
        // place.
        if (ftpUser == nullptr || ::chown(area.c_str(), ftpUser->pw_uid, ftpUser->pw_gid) != 0) {
            error = "vsftpd needs the system user ftp";
            return nullptr;
        }
    }
    // A port found free can be taken by another socket before vsftpd binds it, so up to three
    // starts are tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // With options.port set, every attempt asks for that same port.
        std::uint16_t port = options.port != 0 ? options.port : freeLoopbackPort();
        // The passive range is pasvMin to pasvMin + 50. freeLoopbackPort picks at most 100 below
        // the ephemeral range's start, so the range stays below it. Only pasvMin itself was
        // checked bindable.
        std::uint16_t pasvMin = freeLoopbackPort();
        std::string config = workDir + "/vsftpd.conf";
        // Truncated on each attempt, so the file holds only the current ports.
        std::ofstream out(config, std::ios::trunc);
        out << "listen=YES\nlisten_ipv6=NO\nbackground=NO\n"
            << "listen_address=127.0.0.1\nlisten_port=" << port << "\n"
            << "secure_chroot_dir=" << emptyDir
            << "\n"
            // Without root: run as whoever started the test, without chroot.
            << (privileged ? "" : "run_as_launching_user=YES\n")
            << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
            << "anon_root=" << root << "\n"
            << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
            << "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
            << "pasv_enable=YES\npasv_min_port=" << pasvMin << "\npasv_max_port=" << pasvMin + 50
            << "\nport_enable=" << (options.refuseActive ? "NO" : "YES")
            << "\nconnect_from_port_20=NO\nseccomp_sandbox=NO\n"
            << "xferlog_enable=NO\nmax_per_ip=0\nmax_clients=0\n"
            << "utf8_filesystem=" << (options.utf8 ? "YES" : "NO") << "\n";
        // Only with a certificate does vsftpd offer TLS, so implicitTls has an effect only here.
        if (!options.tlsCertificate.empty()) {
            out << "ssl_enable=YES\nrsa_cert_file=" << options.tlsCertificate
                << "\nrsa_private_key_file=" << options.tlsKey
                << "\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                << "require_ssl_reuse=YES\nssl_ciphers=HIGH\n"
                << "implicit_ssl=" << (options.implicitTls ? "YES" : "NO") << "\n";
        }
        // Always written; 0 means no bound.
        out << "anon_max_rate=" << options.maxBytesPerSecond << "\n";
        // Only positive values are written, so 0 keeps vsftpd's own default.
        if (options.idleSessionTimeout > 0) {
            out << "idle_session_timeout=" << options.idleSessionTimeout << "\n";
        }
        // Closing flushes the config to disk before vsftpd reads it; a still-buffered file could
        // reach vsftpd empty or cut short.
        out.close();
        // No output fd (-1): vsftpd prints no port, so readiness rests on waitUntilListening.
        pid_t pid = spawnServer({"/usr/sbin/vsftpd", config}, -1, workDir + "/vsftpd.log");
        if (pid < 0) {
            error = "cannot start /usr/sbin/vsftpd";
            return nullptr;
        }
        // The login is anonymous with an empty password (no_anon_password=YES). As root the client
        // sees pub as /pub inside the chroot; otherwise the client sees pub at its real local
        // path.
        if (waitUntilListening(pid, port)) {
            std::string remote = privileged ? std::string("/pub") : area;
            return std::unique_ptr<FtpServerProcess>(
                new FtpServerProcess(pid, port, "anonymous", "", area, remote));
        }
        stopServer(pid);  // the port was taken meanwhile (vsftpd could not bind): try another
    }
    // All three attempts failed to come up on their ports.
    error = "vsftpd did not start; see " + workDir + "/vsftpd.log";
    return nullptr;
}

// Returns "" only for a value outside the enum.
const char* serverMakeName(ServerMake make) {
    switch (make) {
        case ServerMake::Pyftpdlib:
            return "Pyftpdlib";
        case ServerMake::Vsftpd:
            return "Vsftpd";
        case ServerMake::PureFtpd:
            return "PureFtpd";
        case ServerMake::Proftpd:
            return "Proftpd";
    }
    return "";
}

// Only pure-ftpd and ProFTPD can be reported unavailable here. pyftpdlib and vsftpd always give
// "", so a missing interpreter or vsftpd binary shows up as a start error instead.
std::string serverMakeUnavailable(ServerMake make) {
    switch (make) {
        case ServerMake::PureFtpd:
            return unpackedServerUnavailable(UnpackedServer::PureFtpd);
        case ServerMake::Proftpd:
            return unpackedServerUnavailable(UnpackedServer::Proftpd);
        case ServerMake::Pyftpdlib:
        case ServerMake::Vsftpd:
            break;
    }
    return "";
}

// A value outside the enum returns null without setting `error`.
std::unique_ptr<FtpServerProcess> FtpServerProcess::start(ServerMake make, const std::string& root,
                                                          const std::string& workDir,
                                                          const ServerOptions& options,
                                                          std::string& error) {
    switch (make) {
        case ServerMake::Pyftpdlib:
            return startPyftpdlib(root, workDir, options, error);
        case ServerMake::Vsftpd:
            return startVsftpd(root, workDir, options, error);
        case ServerMake::PureFtpd:
            return startPureFtpd(root, workDir, options, error);
        case ServerMake::Proftpd:
            return startProftpd(root, workDir, options, error);
    }
    return nullptr;
}

// Stops the pid on every destruction; copying is deleted, so each pid has exactly one owner to
// stop it.
FtpServerProcess::~FtpServerProcess() {
    stopServer(m_pid);
}

}  // namespace lumaro::test
