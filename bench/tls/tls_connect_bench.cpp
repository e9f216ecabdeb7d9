// tls_connect_bench: what a TLS connection costs one process that already runs, as a worker's
// transfer connection pays it: COUNT connects (name lookup, AUTH TLS, handshake, login, PBSZ,
// PROT, FEAT, OPTS, TYPE, PWD) and disconnects, taking turns with the same in clear. Prints
// milliseconds per connection for both and their difference. Driven by run_tls_bench.sh.
//   tls_connect_bench HOST PORT USER PASSWORD FINGERPRINT COUNT

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ftp/ftp_client.h"
#include "ftp/tls_trust.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds for one connect and disconnect in `mode`; negative when the connect failed.
double connectOnce(lumaro::ftp::FtpClient& client, lumaro::ftp_session::TlsMode mode,
                   const char* host, int port, const char* user, const char* password) {
    client.tlsTrust().setMode(mode);
    const auto start = Clock::now();
    const bool ok = client.connect(host, user, password, port);
    client.disconnect();
    const std::chrono::duration<double> took = Clock::now() - start;
    return ok ? took.count() : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: tls_connect_bench HOST PORT USER PASSWORD FINGERPRINT COUNT\n");
        return 2;
    }
    const int port = std::atoi(argv[2]);
    const int count = std::atoi(argv[6]);
    lumaro::ftp::FtpClient client;
    if (!client.tlsTrust().trustEverywhere(argv[5])) {
        std::fprintf(stderr, "not a fingerprint: %s\n", argv[5]);
        return 2;
    }
    using lumaro::ftp_session::TlsMode;
    // The first connect reads the trusted roots: not part of any connection's cost.
    connectOnce(client, TlsMode::Require, argv[1], port, argv[3], argv[4]);
    double tls = 0, clear = 0;
    for (int i = 0; i < count; ++i) {
        const double t = connectOnce(client, TlsMode::Require, argv[1], port, argv[3], argv[4]);
        const double c = connectOnce(client, TlsMode::Off, argv[1], port, argv[3], argv[4]);
        if (t < 0 || c < 0) {
            std::fprintf(stderr, "connect failed: %s\n", client.lastError().message.c_str());
            return 1;
        }
        tls += t;
        clear += c;
    }
    std::printf("%-30s with TLS %7.2f ms  in clear %7.2f ms  TLS costs %7.2f ms per connection\n",
                "one connection, in process", tls / count * 1000, clear / count * 1000,
                (tls - clear) / count * 1000);
    return 0;
}
