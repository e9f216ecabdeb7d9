// lumaro-ftp's connection options: what each command line hands to the client (protocol, port,
// user, keys, trusted fingerprints), and which command lines are usage errors.
#include "cli/cli_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumaro::cli {
namespace {

using ftp_session::Protocol;

// A host key fingerprint as ssh prints it, and the same without its prefix.
const std::string kKey = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
const std::string kCertificate(64, 'a');

struct Good {
    std::vector<std::string> arguments;
    Protocol protocol;
    int port;  // 0: the protocol's default
    std::string user;
    std::vector<std::string> identityFiles;
    std::vector<std::string> hostKeys;
    std::vector<std::string> certificates;
};

TEST(LumaroFtpCliOptions, WhatReachesTheClient) {
    const Good cases[] = {
        {{"pwd"}, Protocol::Ftp, 0, "anonymous", {}, {}, {}},
        {{"--protocol", "ftp", "-P", "2121", "pwd"}, Protocol::Ftp, 2121, "anonymous", {}, {}, {}},
        // Over SFTP no anonymous account: the local user, unless -u names one.
        {{"--protocol", "sftp", "pwd"}, Protocol::Sftp, 0, "", {}, {}, {}},
        {{"-H", "h", "--protocol", "sftp", "-u", "bob", "-P", "2222", "ls", "/"},
         Protocol::Sftp,
         2222,
         "bob",
         {},
         {},
         {}},
        {{"--protocol", "sftp", "-i", "/k/one", "-i", "/k/two", "pwd"},
         Protocol::Sftp,
         0,
         "",
         {"/k/one", "/k/two"},
         {},
         {}},
        {{"--protocol", "sftp", "--trust", kKey, "pwd"}, Protocol::Sftp, 0, "", {}, {kKey}, {}},
        // Base64 padding and a lower-case prefix are the same fingerprint.
        {{"--trust", "sha256:" + kKey.substr(7) + "=", "pwd"},
         Protocol::Ftp,
         0,
         "anonymous",
         {},
         {kKey},
         {}},
        {{"--trust", kCertificate, "--trust", kKey, "pwd"},
         Protocol::Ftp,
         0,
         "anonymous",
         {},
         {kKey},
         {kCertificate}},
    };
    for (const Good& c : cases) {
        const Options o = parseOptions(c.arguments);
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[0] + " " + c.arguments[1]
                                            : c.arguments[0]);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.protocol, c.protocol);
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(loginUser(o), c.user);
        EXPECT_EQ(o.identityFiles, c.identityFiles);
        EXPECT_EQ(o.trustedHostKeys, c.hostKeys);
        EXPECT_EQ(o.trustedCertificates, c.certificates);
        EXPECT_LT(o.command, c.arguments.size());
    }
}

TEST(LumaroFtpCliOptions, UsageErrors) {
    const std::vector<std::string> bad[] = {
        {"--protocol", "ssh", "pwd"},
        {"--protocol", "SFTP", "pwd"},
        {"--protocol", "", "pwd"},
        {"--trust", "SHA256:not-a-fingerprint", "pwd"},
        {"--trust", "SHA256:" + kKey.substr(7, 40), "pwd"},  // too short for a SHA-256
        {"--trust", "00:11", "pwd"},
        {"--tls", "always", "pwd"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        EXPECT_NE(parseOptions(arguments).error, "") << arguments[0] << " " << arguments[1];
    }  // A password after the error is still found, so the program can wipe it from its arguments.
    EXPECT_EQ(parseOptions({"--protocol", "ssh", "-p", "secret", "pwd"}).passwordsAt,
              (std::vector<std::size_t>{3}));
}

// The program itself: a usage error ends with status 1 and the usage line before anything
// connects; good options go on to the connect (nothing listens on port 1, so it fails).
TEST(LumaroFtpCliOptions, TheProgramRefusesUsageErrorsBeforeConnecting) {
    struct Case {
        std::string options;
        bool usageError;
    };
    const Case cases[] = {
        {"--protocol scp", true},
        {"--trust SHA256:x", true},
        {"--frobnicate", true},
        {"--protocol ftp", false},
        {"--protocol sftp -i /no/such/key --trust " + kKey, false},
    };
    for (const Case& c : cases) {
        const std::string command = std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp " + c.options +
                                    " -H 127.0.0.1 -P 1 pwd 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int raw = ::pclose(pipe);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.options;
        EXPECT_EQ(output.find("usage: lumaro-ftp") != std::string::npos, c.usageError) << output;
        EXPECT_EQ(output.find("connect failed") != std::string::npos, !c.usageError) << output;
    }
}

}  // namespace
}  // namespace lumaro::cli
