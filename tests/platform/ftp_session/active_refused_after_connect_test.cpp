// A server that accepts the port command and connects, then answers 425 all the same (vsftpd
// does so under load): the listing or transfer goes through in passive mode, tried once, and
// later operations start passively, as after a refused port command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp_session {
namespace {

using test::HostileFault;
using test::ScriptedFtpServer;
using test::ScriptedServerConfig;
using namespace std::chrono_literals;
using Verbs = std::vector<std::string>;

const std::string kBig = test::patternBytes(300000, 7);

ScriptedServerConfig refusingAfterConnect() {
    ScriptedServerConfig c;
    c.faults = {HostileFault::ActiveRefusedAfterConnect};
    c.files = {{"a.txt", "hello"}, {"b.bin", kBig}};
    return c;
}

// The verbs the server got after the login, data commands only.
Verbs dataVerbs(const ScriptedFtpServer& server) {
    Verbs out;
    for (const std::string& verb : server.verbs()) {
        if (verb == "PORT" || verb == "EPRT" || verb == "EPSV" || verb == "PASV" ||
            verb == "LIST" || verb == "MLSD" || verb == "RETR" || verb == "STOR") {
            out.push_back(verb);
        }
    }
    return out;
}

TEST(ActiveRefusedAfterConnect, EachOperationGoesPassiveOnce) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::function<bool(FtpSession&)> operation;
        std::function<void(const ScriptedFtpServer&)> check;
        Verbs verbs;  // for the operation done twice
    };
    const Case cases[] = {
        {"listing",
         [](FtpSession& s) {
             std::vector<RemoteEntry> entries;
             const bool ok = s.list("", entries);
             EXPECT_EQ(entries.size(), 2u);
             return ok;
         },
         [](const ScriptedFtpServer&) {},
         // The first listing asks once for "LIST -a" first, which is refused at once.
         {"PORT", "LIST", "PORT", "LIST", "EPSV", "LIST", "EPSV", "LIST"}},
        {"download",
         [&dir](FtpSession& s) {
             const auto path = dir.path() / "b.bin";
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             const bool ok = s.retrieve("b.bin", fd);
             ::close(fd);
             EXPECT_EQ(test::readFile(path), kBig);
             return ok;
         },
         [](const ScriptedFtpServer&) {},
         {"PORT", "RETR", "EPSV", "RETR", "EPSV", "RETR"}},
        {"upload",
         [&dir](FtpSession& s) {
             const auto path = dir.path() / "up.bin";
             test::writeFile(path, kBig);
             const int fd = ::open(path.c_str(), O_RDONLY);
             const bool ok = s.store(fd, "up.bin");
             ::close(fd);
             return ok;
         },
         [](const ScriptedFtpServer& server) { EXPECT_EQ(server.stored("up.bin"), kBig); },
         {"PORT", "STOR", "EPSV", "STOR", "EPSV", "STOR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFtpServer server(refusingAfterConnect());
        FtpSession session(FtpTimeouts{2000ms, 1000ms, 1000ms, 2000ms});
        ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
        ASSERT_TRUE(c.operation(session)) << session.lastError().message;
        c.check(server);
        // The second time passive mode is used from the start.
        ASSERT_TRUE(c.operation(session)) << session.lastError().message;
        EXPECT_EQ(dataVerbs(server), c.verbs);
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
