// build/lumaro-ftp as a user runs it: one command per run, entries as "d|f TAB size TAB name"
// with names in UTF-8, exit status 0 on success and 1 with one line on standard error.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ftp/cli_run.h"
#include "platform/text/encoding.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;

// Runs lumaro-ftp with `args` (already quoted), stdin from `input` when given.
RunResult run(const test::TempDir& dir, const std::string& args, const std::string& input = "") {
    return runLumaroFtp(dir, "", args, input);
}

TEST(LumaroFtpCli, ParseListPrintsParsedEntries) {
    test::TempDir dir;
    RunResult r =
        run(dir, "parse-list",
            "total 8\r\n"
            "drwxr-xr-x    2 0        0            4096 Mar 07 11:52 pub\r\n"
            "-rw-r--r--    1 0        0      5368709120 Jan 01  2024 big file.iso\r\n"
            "garbage\r\n"
            "01-15-21  03:04PM       <DIR>          My Folder\r\n"
            "drwxr-xr-x    2 0        0            4096 Mar 07 11:52 ..\r\n"
            "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF\r\n"
            "LONG_NAME_OF_A_VMS_FILE.TXT;2\r\n"
            "        12/14     26-SEP-2000 12:00:00  [GROUP,OWNER]  (RWED,RWED,RE,)\r\n"
            "LONG_NAME_OF_A_VMS_FILE.TXT;1  12/14  25-SEP-2000 12:00:00  [GROUP,OWNER]\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "d\t4096\tpub\nf\t5368709120\tbig file.iso\nd\t0\tMy Folder\n"
              "f\t10376\tRFCEPLF\nf\t6144\tLONG_NAME_OF_A_VMS_FILE.TXT\n");
}

TEST(LumaroFtpCli, CommandsAgainstARealServer) {
    test::TempDir root, work;
    std::string error;
    auto server = test::FtpServerProcess::startPyftpdlib(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const std::string login =
        "-H 127.0.0.1 -P " + std::to_string(server->port()) + " -u lumaro -p secret ";
    const std::string chinese = text::toUtf8("中文.txt");  // the terminal's UTF-8
    test::writeFile(work.path() / "up.bin", "12345");

    struct Step {
        std::string args;
        int status;
        std::string out;
    };
    const Step steps[] = {
        {"mkdir /d", 0, ""},
        {"put " + quote((work.path() / "up.bin").string()) + " " + quote("/d/" + chinese), 0, ""},
        {"ls " + quote("/d/*.*"), 0, "f\t5\t" + chinese + "\n"},
        {"ls /", 0, "DIRECTORY d"},  // its size is the file system's, read below
        // A directory lists what it holds; a file, or a last part with wildcards, lists
        // the matching names of its directory.
        {"ls /d", 0, "f\t5\t" + chinese + "\n"},
        {"ls /d/", 0, "f\t5\t" + chinese + "\n"},
        {"ls " + quote("/d/" + chinese), 0, "f\t5\t" + chinese + "\n"},
        {"mkdir /d/sub", 0, ""},
        {"ls /d/sub", 0, ""},
        {"ls " + quote("/d/s?b"), 0, "DIRECTORY d/sub"},
        {"ls " + quote("/d/su*"), 0, "DIRECTORY d/sub"},
        {"ls /d/missing", 0, ""},
        {"rmdir /d/sub", 0, ""},
        {"rename " + quote("/d/" + chinese) + " /d/b.bin", 0, ""},
        {"get /d/b.bin " + quote((work.path() / "back.bin").string()), 0, ""},
        {"--passive get /d/b.bin " + quote((work.path() / "back2.bin").string()), 0, ""},
        {"pwd", 0, "/\n"},
        {"rm /d/b.bin", 0, ""},
        {"rmdir /d", 0, ""},
        {"get /d/b.bin " + quote((work.path() / "never.bin").string()), 1, ""},
        {"rmdir /d", 1, ""},
        {"frobnicate /d", 1, ""},
        {"ls", 1, ""},
    };
    for (const Step& step : steps) {
        RunResult r = run(work, login + step.args);
        EXPECT_EQ(r.status, step.status) << step.args << ": " << r.err;
        if (step.status == 0) {
            std::string expected = step.out;
            if (expected.rfind("DIRECTORY ", 0) == 0) {
                const fs::path relative = expected.substr(10);
                struct stat info {};
                ::stat((root.path() / relative).c_str(), &info);
                expected = "d\t" + std::to_string(info.st_size) + "\t" +
                           relative.filename().string() + "\n";
            }
            EXPECT_EQ(r.out, expected) << step.args;
            EXPECT_EQ(r.err, "") << step.args;
        } else {
            // One line saying why.
            EXPECT_FALSE(r.err.empty()) << step.args;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << step.args << ": " << r.err;
        }
    }
    EXPECT_EQ(test::readFile(work.path() / "back.bin"), "12345");
    EXPECT_EQ(test::readFile(work.path() / "back2.bin"), "12345");
    EXPECT_FALSE(fs::exists(work.path() / "never.bin"));

    // "\\" is an ordinary character of a Unix file name and comes through the listing.
    fs::create_directory(root.path() / "bs");
    test::writeFile(root.path() / "bs" / "back\\slash.txt", "12");
    RunResult backslash = run(work, login + "ls /bs");
    EXPECT_EQ(backslash.status, 0) << backslash.err;
    EXPECT_EQ(backslash.out, "f\t2\tback\\slash.txt\n");

    RunResult refused =
        run(work, "-H 127.0.0.1 -P " + std::to_string(server->port()) + " -u lumaro -p wrong pwd");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("login refused"), std::string::npos) << refused.err;
}

// vsftpd with its default settings announces no UTF8 and stores names as the bytes it gets: a
// folder holding a UTF-8 and a GBK name is reached by the names typed in UTF-8, and a new name
// is written as UTF-8, as most of the folder's names are.
TEST(LumaroFtpCli, NamesOfBothEncodingsOnAServerThatSaysNeither) {
    test::TempDir root, work;
    std::string error;
    auto server = test::FtpServerProcess::startVsftpd(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const fs::path m = fs::path(server->writableArea()) / "m";
    const std::string utf8Data = text::toUtf8("数据.bin"), utf8Dir = text::toUtf8("子目录");
    fs::create_directories(m / utf8Dir);
    test::writeFile(m / utf8Data, "utf-8 data");
    test::writeFile(m / "报告.txt", "gbk report");  // a GB18030 literal: the GBK bytes
    for (const auto& entry : fs::recursive_directory_iterator(server->writableArea())) {
        fs::permissions(entry.path(), fs::perms::all);  // vsftpd works as user "ftp"
    }
    const std::string login = "-H 127.0.0.1 -P " + std::to_string(server->port()) + " ";
    const std::string remote = server->remoteArea() + "/m/";
    const std::string local = (work.path() / "got").string();
    const std::string up = (work.path() / "up").string();
    test::writeFile(up, "new");
    const std::string steps[] = {
        "get " + quote(remote + utf8Data) + " " + quote(local),
        "put " + quote(up) + " " + quote(remote + text::toUtf8("新.txt")),
        "mkdir " + quote(remote + text::toUtf8("新目录")),
        "rename " + quote(remote + text::toUtf8("报告.txt")) + " " +
            quote(remote + utf8Dir + "/" + text::toUtf8("改.txt")),
    };
    for (const std::string& step : steps) {
        RunResult r = run(work, login + step);
        EXPECT_EQ(r.status, 0) << step << ": " << r.err;
    }
    EXPECT_EQ(test::readFile(local), "utf-8 data");
    EXPECT_EQ(test::readFile(m / text::toUtf8("新.txt")), "new");
    EXPECT_TRUE(fs::is_directory(m / text::toUtf8("新目录")));
    EXPECT_EQ(test::readFile(m / utf8Dir / text::toUtf8("改.txt")), "gbk report");
    EXPECT_FALSE(fs::exists(m / "报告.txt"));

    RunResult listed = run(work, login + "ls " + quote(remote + utf8Dir));
    EXPECT_EQ(listed.out, "f\t10\t" + text::toUtf8("改.txt") + "\n") << listed.err;
}

// A folder holding one name twice, in GBK and in UTF-8 bytes: ls shows the two apart (the
// UTF-8 one with its bytes written out), and get and rm given a shown name act on that entry.
TEST(LumaroFtpCli, NamesThatReadAlikeAreShownApartAndReachedByTheShownName) {
    test::TempDir root, work;
    std::string error;
    auto server = test::FtpServerProcess::startVsftpd(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const fs::path m = fs::path(server->writableArea()) / "m";
    fs::create_directories(m);
    test::writeFile(m / "中文.txt", "GBK bytes, 18 long");  // a GB18030 literal: the GBK bytes
    test::writeFile(m / text::toUtf8("中文.txt"), "UTF-8 bytes: thirty-nine bytes of text.");
    test::writeFile(m / text::toUtf8("子目录.log"), "log");  // most names here are UTF-8
    test::writeFile(m / text::toUtf8("子目录.bak"), "bak");
    for (const auto& entry : fs::recursive_directory_iterator(server->writableArea())) {
        fs::permissions(entry.path(), fs::perms::all);  // vsftpd works as user "ftp"
    }
    const std::string login = "-H 127.0.0.1 -P " + std::to_string(server->port()) + " ";
    const std::string remote = server->remoteArea() + "/m/";
    const std::string utf8Shown = text::toUtf8("中文 [%E4%B8%AD%E6%96%87].txt");

    RunResult listed = run(work, login + "ls " + quote(remote));
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
        lines.push_back(listed.out.substr(at, end - at));
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "f\t18\t" + text::toUtf8("中文.txt"), "f\t3\t" + text::toUtf8("子目录.bak"),
                  "f\t3\t" + text::toUtf8("子目录.log"), "f\t39\t" + utf8Shown}))  // in byte order
        << listed.err;

    const std::pair<std::string, std::string> gets[] = {
        {text::toUtf8("中文.txt"), "GBK bytes, 18 long"},
        {utf8Shown, "UTF-8 bytes: thirty-nine bytes of text."}};
    for (const auto& [name, content] : gets) {
        const std::string local = (work.path() / "got").string();
        RunResult got = run(work, login + "get " + quote(remote + name) + " " + quote(local));
        EXPECT_EQ(got.status, 0) << name << ": " << got.err;
        EXPECT_EQ(test::readFile(local), content) << name;
    }

    RunResult removed = run(work, login + "rm " + quote(remote + utf8Shown));
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_FALSE(fs::exists(m / text::toUtf8("中文.txt")));
    EXPECT_EQ(test::readFile(m / "中文.txt"), "GBK bytes, 18 long");
}

// Over TLS by default; --tls and --trust for scripts. An unverifiable certificate without a
// matching --trust fails with its fingerprint in the message; the tool never asks.
TEST(LumaroFtpCli, TlsOptions) {
    test::TempDir work;
    const std::string served = work.makeSubdir("served");
    test::writeFile(fs::path(served) / "s.txt", "secret file");
    const test::TestCertificate certificate =
        test::makeSelfSignedCertificate(work.makeSubdir("certificate"), "server");
    ASSERT_FALSE(certificate.fingerprint.empty());
    test::ServerOptions tls;
    tls.tlsCertificate = certificate.certificate;
    tls.tlsKey = certificate.key;
    std::string error;
    auto tlsServer =
        test::FtpServerProcess::startPyftpdlib(served, work.makeSubdir("w1"), tls, error);
    ASSERT_TRUE(tlsServer) << error;
    auto plainServer =
        test::FtpServerProcess::startPyftpdlib(served, work.makeSubdir("w2"), {}, error);
    ASSERT_TRUE(plainServer) << error;

    std::string bare;  // the fingerprint as lower-case hex without colons
    for (char c : certificate.fingerprint) {
        if (c != ':') {
            bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    struct Case {
        bool tlsServer;
        std::string options;
        int status;
        std::string inError;  // empty: succeeds with the listing
    };
    const Case cases[] = {
        {true, "", 1, "certificate not trusted"},
        {true, "--trust " + certificate.fingerprint, 0, ""},
        {true, "--trust " + bare, 0, ""},
        {true, "--tls require --trust " + bare, 0, ""},
        {true, "--trust " + std::string(64, 'a'), 1, "certificate not trusted"},
        {true, "--tls off", 1, "login refused"},  // the server requires TLS
        {false, "", 0, ""},
        {false, "--tls off", 0, ""},
        {false, "--tls require", 1, "encryption unavailable"},
        {false, "--tls sometimes", 1, "usage"},
        {false, "--trust 12:34", 1, "not a SHA-256 fingerprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.tlsServer ? "TLS server " : "plain server ") + c.options);
        const auto& server = c.tlsServer ? tlsServer : plainServer;
        const RunResult r = run(work, "-H 127.0.0.1 -P " + std::to_string(server->port()) +
                                          " -u lumaro -p secret " + c.options + " ls /");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.inError.empty()) {
            EXPECT_EQ(r.out, "f\t11\ts.txt\n");
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        if (c.inError == "certificate not trusted") {
            EXPECT_NE(r.err.find(certificate.fingerprint), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace lumaro::ftp
