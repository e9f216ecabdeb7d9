// pure-ftpd from the unpacked package: a virtual user of its own password database, chrooted
// into the root ("/./" ends the home), in the foreground on a port of its own.

#include <fstream>

#include "support/ftp_server_process.h"
#include "support/loopback_ports.h"
#include "support/server_spawn.h"
#include "support/unpacked_servers.h"

namespace lumaro::test {

// Every failure returns nullptr with `error` set. The steps run in this order because the password
// database must exist before the server opens it with -l puredb:.
std::unique_ptr<FtpServerProcess> FtpServerProcess::startPureFtpd(const std::string& root,
                                                                  const std::string& workDir,
                                                                  const ServerOptions& options,
                                                                  std::string& error) {
    // An empty text from unpackedServerUnavailable means the unpacked package can be run; any
    // other text is passed on as the reason.
    error = unpackedServerUnavailable(UnpackedServer::PureFtpd);
    if (!error.empty()) {
        return nullptr;
    }
    // None of the options given to pure-ftpd here turns active mode off, so a test that needs PORT
    // refused gets an error instead of a server.
    if (options.refuseActive) {
        error = "pure-ftpd cannot refuse active mode";
        return nullptr;
    }
    std::string area;
    uid_t uid = 0;
    gid_t gid = 0;
    // prepareVirtualUserArea fills `area`, `uid` and `gid`; the zeros are only starting values.
    if (!prepareVirtualUserArea(root, area, uid, gid, error)) {
        return nullptr;
    }
    const std::string log = workDir + "/pure-ftpd.log";
    const std::string passwdFile = workDir + "/pureftpd.passwd";
    const std::string database = workDir + "/pureftpd.pdb";
    // One colon-separated account line carrying the uid and gid the server acts as. The file is
    // truncated, so a rerun in the same work folder leaves only this line.
    std::ofstream(passwdFile, std::ios::trunc) << "lumaro:" << kVirtualUserHash << ":" << uid << ":"
                                               << gid << "::" << root << "/./::::::::::::\n";
    // pure-pw compiles the text file into the database the server reads, and its output goes to
    // the same log as the server's.
    if (!runToEnd({unpackedProgram("usr/bin/pure-pw"), "mkdb", database, "-f", passwdFile}, log)) {
        error = "pure-pw mkdb failed; see " + log;
        return nullptr;
    }
    // Up to three tries, each with fresh ports, because a port found free may be taken before the
    // server binds it. A fixed options.port is reused on every try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint16_t port = options.port != 0 ? options.port : freeLoopbackPort();
        // The passive data range starts at a free port and spans the 50 ports above it.
        const std::uint16_t pasvMin = freeLoopbackPort();
        std::vector<std::string> args{unpackedProgram("usr/sbin/pure-ftpd"),
                                      "-S",
                                      "127.0.0.1," + std::to_string(port),
                                      "-p",
                                      std::to_string(pasvMin) + ":" + std::to_string(pasvMin + 50),
                                      "-l",
                                      "puredb:" + database,
                                      "-E",  // no anonymous logins
                                      "-H",  // no name lookups of clients
                                      "-g",
                                      workDir + "/pure-ftpd.pid"};
        if (options.idleSessionTimeout > 0) {
            // pure-ftpd counts idle time in whole minutes.
            args.insert(args.end(), {"-I", std::to_string((options.idleSessionTimeout + 59) / 60)});
        }
        if (options.maxBytesPerSecond > 0) {
            // Rounded up to whole 1024-byte units: 1500 bytes a second gives 2.
            args.insert(args.end(),
                        {"-T", std::to_string((options.maxBytesPerSecond + 1023) / 1024)});
        }
        if (!options.tlsCertificate.empty()) {
            // 3: TLS required for the login and for every data connection.
            args.insert(args.end(),
                        {"-Y", "3", "-2", options.tlsCertificate + "," + options.tlsKey});
        }
        // A negative pid means the program could not be started at all, and no retry would change
        // that.
        const pid_t pid = spawnServer(args, -1, log);
        if (pid < 0) {
            error = "cannot start " + args[0];
            return nullptr;
        }
        if (waitUntilListening(pid, port)) {
            return std::unique_ptr<FtpServerProcess>(
                new FtpServerProcess(pid, port, "lumaro", "secret", area, "/pub"));
        }
        stopServer(pid);  // the port was taken meanwhile: try another
    }
    error = "pure-ftpd did not start; see " + log;
    return nullptr;
}

}  // namespace lumaro::test
