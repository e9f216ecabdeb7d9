// FtpClient on servers whose folders hold UTF-8 and GBK names side by side: vsftpd with its
// default settings (no UTF8 in FEAT, OPTS UTF8 ON answered 200), pyftpdlib (announces UTF8;
// started so that it serves GBK names as their bytes), pure-ftpd and ProFTPD (announce UTF8,
// keep names as bytes) and the scripted server (announces and accepts nothing). Names are written
// into the served folder as raw bytes: plain literals are GB18030, so they are the GBK bytes of
// their names; toUtf8 gives the UTF-8 bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "ftp/ftp_client.h"
#include "platform/text/encoding.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using text::toUtf8;

enum class Server { Vsftpd, Pyftpdlib, PureFtpd, Proftpd, Scripted };

const std::string kBad = "\x84\x31\xA4\x37";  // U+FFFD in GB18030

// The real server of `kind` (not Scripted).
test::ServerMake make(Server kind) {
    switch (kind) {
        case Server::Vsftpd:
            return test::ServerMake::Vsftpd;
        case Server::PureFtpd:
            return test::ServerMake::PureFtpd;
        case Server::Proftpd:
            return test::ServerMake::Proftpd;
        case Server::Pyftpdlib:
        case Server::Scripted:
            break;
    }
    return test::ServerMake::Pyftpdlib;
}

// One server and its folder, seen as wire bytes: what is served and what it holds after the
// client's commands. Paths are relative to the area the client may change.
class ServedFolder {
public:
    ServedFolder(Server kind, const std::map<std::string, std::string>& files,
                 const std::set<std::string>& directories)
        : m_kind(kind) {
        if (kind == Server::Scripted) {
            test::ScriptedServerConfig config;
            config.files = files;
            config.directories = directories;
            m_scripted = std::make_unique<test::ScriptedFtpServer>(config);
            return;
        }
        std::string error;
        test::ServerOptions options;
        options.rawNames = true;
        m_process =
            test::FtpServerProcess::start(make(kind), m_root.str(), m_work.str(), options, error);
        if (!m_process) {
            ADD_FAILURE() << error;
            return;
        }
        for (const std::string& d : directories) {
            fs::create_directories(disk(d));
        }
        for (const auto& [path, content] : files) {
            fs::create_directories(disk(path).parent_path());
            test::writeFile(disk(path), content);
        }
        // vsftpd, pure-ftpd and ProFTPD work as user "ftp": they may change everything made here.
        for (const auto& entry : fs::recursive_directory_iterator(m_process->writableArea())) {
            fs::permissions(entry.path(), fs::perms::all);
        }
    }

    bool connect(FtpClient& client) const {
        if (m_scripted) {
            return client.connect("127.0.0.1", "u", "p", m_scripted->port());
        }
        return m_process && client.connect("127.0.0.1", m_process->user(), m_process->password(),
                                           m_process->port());
    }
    // The remote path of `relative` (a system text).
    std::string remote(const std::string& relative) const {
        return (m_process ? m_process->remoteArea() : std::string()) + "/" + relative;
    }
    // What the folder holds at the wire path `relative`: a file's content, "<dir>" for a
    // directory, nullopt for nothing.
    std::optional<std::string> at(const std::string& relative) const {
        if (m_scripted) {
            const std::string path = "/" + relative;
            if (m_scripted->tree().isDirectory(path)) {
                return "<dir>";
            }
            return m_scripted->tree().content(path);
        }
        const fs::path path = disk(relative);
        if (fs::is_directory(path)) {
            return "<dir>";
        }
        bool ok = false;
        std::string content = test::readFile(path, &ok);
        return ok ? std::optional(content) : std::nullopt;
    }

private:
    fs::path disk(const std::string& relative) const {
        return fs::path(m_process->writableArea()) / relative;
    }

    Server m_kind;
    test::TempDir m_root{"lumaro-names-root"};
    test::TempDir m_work{"lumaro-names-work"};
    std::unique_ptr<test::FtpServerProcess> m_process;
    std::unique_ptr<test::ScriptedFtpServer> m_scripted;
};

std::vector<std::string> sortedNames(const std::vector<ftp_session::RemoteEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Deletes a remote tree by its listed names, as the recursive delete does.
bool deleteTree(FtpClient& client, const std::string& path) {
    std::vector<ftp_session::RemoteEntry> entries;
    if (!client.listEntries(path + "/*", entries)) {
        return false;
    }
    for (const auto& e : entries) {
        const std::string child = path + "/" + e.name;
        if (!(e.isDirectory ? deleteTree(client, child) : client.deleteFile(child))) {
            return false;
        }
    }
    return client.removeDirectory(path);
}

class MixedNames : public testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        if (GetParam() == Server::Scripted) {
            return;
        }
        if (const std::string why = test::serverMakeUnavailable(make(GetParam())); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    std::string download(const std::string& remotePath) {
        const std::string local = (m_local.path() / "got").string();
        fs::remove(local);
        if (!m_client.downloadFile(remotePath, local)) {
            return "failed: " + m_client.lastError().message;
        }
        return test::readFile(local);
    }
    std::string localFile(const std::string& content) {
        const fs::path path = m_local.path() / "up";
        test::writeFile(path, content);
        return path.string();
    }

    test::TempDir m_local{"lumaro-names-local"};
    FtpClient m_client{ftp_session::FtpTimeouts{5000ms, 10000ms, 3000ms, 10000ms}};
};

// One UTF-8 file, one GBK file and a UTF-8 directory in one folder: each listed as its text,
// reached by it, and new names written as UTF-8, as most names there are.
TEST_P(MixedNames, AFolderOfBothKindsListsAndReachesEveryName) {
    const std::string utf8Dir = "m/" + toUtf8("子目录");
    ServedFolder served(GetParam(),
                        {{"m/" + toUtf8("数据.bin"), "utf-8 data"},
                         {"m/报告.txt", "gbk report"},
                         {utf8Dir + "/" + toUtf8("里.txt"), "inside"}},
                        {});
    ASSERT_TRUE(served.connect(m_client)) << m_client.lastError().message;
    const std::string m = served.remote("m");

    std::vector<ftp_session::RemoteEntry> entries;
    ASSERT_TRUE(m_client.listEntries(m + "/*", entries)) << m_client.lastError().message;
    EXPECT_EQ(sortedNames(entries), sorted({"子目录", "数据.bin", "报告.txt"}));
    EXPECT_EQ(download(m + "/数据.bin"), "utf-8 data");
    EXPECT_EQ(download(m + "/报告.txt"), "gbk report");

    // Into the UTF-8 directory and back out; its path comes back as the same text.
    ASSERT_TRUE(m_client.setCurrentDirectory(m + "/子目录")) << m_client.lastError().message;
    EXPECT_EQ(m_client.getCurrentDirectory(), m + "/子目录");
    entries.clear();
    ASSERT_TRUE(m_client.listEntries("*", entries));
    EXPECT_EQ(sortedNames(entries), std::vector<std::string>{"里.txt"});
    EXPECT_EQ(download("里.txt"), "inside");

    // New names beside them: UTF-8 like the folder's names.
    ASSERT_TRUE(m_client.uploadFile(localFile("new"), m + "/新文件.txt"));
    EXPECT_EQ(served.at("m/" + toUtf8("新文件.txt")), "new");
    ASSERT_TRUE(m_client.createDirectory(m + "/新目录"));
    EXPECT_EQ(served.at("m/" + toUtf8("新目录")), "<dir>");
    ASSERT_TRUE(m_client.renameFile(m + "/报告.txt", m + "/子目录/改名.txt"));
    EXPECT_EQ(served.at("m/报告.txt"), std::nullopt);
    EXPECT_EQ(served.at(utf8Dir + "/" + toUtf8("改名.txt")), "gbk report");

    ASSERT_TRUE(deleteTree(m_client, m)) << m_client.lastError().message;
    EXPECT_EQ(served.at("m"), std::nullopt);
}

// One file name and one directory name each held twice, in GBK and in UTF-8 bytes, as two
// clients of different encodings leave them (most of the folder's names are UTF-8): the two
// read alike, so the UTF-8 one is listed with its bytes written out, and every command given
// a listed text acts on that very entry.
TEST_P(MixedNames, NamesThatReadAlikeAreListedApartAndEachReachesItsOwnEntry) {
    const std::string utf8File = "中文 [%E4%B8%AD%E6%96%87].txt";
    const std::string utf8Dir = "子目录 [%E5%AD%90%E7%9B%AE%E5%BD%95]";
    ServedFolder served(GetParam(),
                        {{"t/中文.txt", "GBK bytes, 18 long"},
                         {"t/" + toUtf8("中文.txt"), "UTF-8 bytes: thirty-nine bytes of text."},
                         {"t/子目录/a.txt", "in the GBK directory"},
                         {"t/" + toUtf8("子目录") + "/b.txt", "in the UTF-8 directory"},
                         {"t/" + toUtf8("子目录.log"), "log"},
                         {"t/" + toUtf8("子目录.bak"), "bak"}},
                        {});
    ASSERT_TRUE(served.connect(m_client)) << m_client.lastError().message;
    const std::string t = served.remote("t");

    std::vector<ftp_session::RemoteEntry> entries;
    ASSERT_TRUE(m_client.listEntries(t + "/*", entries)) << m_client.lastError().message;
    EXPECT_EQ(sortedNames(entries),
              sorted({"中文.txt", utf8File, "子目录", utf8Dir, "子目录.log", "子目录.bak"}));
    EXPECT_EQ(download(t + "/中文.txt"), "GBK bytes, 18 long");
    EXPECT_EQ(download(t + "/" + utf8File), "UTF-8 bytes: thirty-nine bytes of text.");

    // Into each directory: the path comes back as the listed text, and holds its own file.
    const std::pair<std::string, std::string> directories[] = {{"子目录", "a.txt"},
                                                               {utf8Dir, "b.txt"}};
    for (const auto& [directory, file] : directories) {
        if (GetParam() == Server::Pyftpdlib && directory == "子目录") {
            continue;  // pyftpdlib answers CWD into a name that is not UTF-8 with 501
        }
        ASSERT_TRUE(m_client.setCurrentDirectory(t + "/" + directory))
            << text::toUtf8(directory) << ": " << m_client.lastError().message;
        EXPECT_EQ(m_client.getCurrentDirectory(), t + "/" + directory);
        std::vector<ftp_session::RemoteEntry> inside;
        ASSERT_TRUE(m_client.listEntries("*", inside));
        EXPECT_EQ(sortedNames(inside), std::vector<std::string>{file});
    }

    // Deleting one row's file, or one row's tree, leaves its look-alike.
    ASSERT_TRUE(m_client.deleteFile(t + "/中文.txt")) << m_client.lastError().message;
    EXPECT_EQ(served.at("t/中文.txt"), std::nullopt);
    EXPECT_EQ(served.at("t/" + toUtf8("中文.txt")), "UTF-8 bytes: thirty-nine bytes of text.");
    ASSERT_TRUE(deleteTree(m_client, t + "/" + utf8Dir)) << m_client.lastError().message;
    EXPECT_EQ(served.at("t/" + toUtf8("子目录")), std::nullopt);
    EXPECT_EQ(served.at("t/子目录/a.txt"), "in the GBK directory");
    ASSERT_TRUE(m_client.renameFile(t + "/" + utf8File, t + "/改名.txt"));
    EXPECT_EQ(served.at("t/" + toUtf8("中文.txt")), std::nullopt);
    EXPECT_EQ(served.at("t/" + toUtf8("改名.txt")), "UTF-8 bytes: thirty-nine bytes of text.");
}

// A folder of GBK names, some of which are also valid UTF-8 (GBK "图片", "目录", "锟斤拷"),
// with one UTF-8 name and one valid in neither encoding: the GBK names settle the doubtful
// ones; the bad one shows marked and is still reached; a new name is written as GBK.
// pyftpdlib, pure-ftpd and ProFTPD are left out: they announce UTF8 (the latter two whatever
// their disk holds), and names of two readings are UTF-8 there.
class MostlyGbkNames : public MixedNames {};

TEST_P(MostlyGbkNames, AFolderSettlesNamesOfTwoReadings) {
    const std::string bad = "\xFF\xFF.bin";
    ServedFolder served(GetParam(),
                        {{"g/资料.doc", "doc"},
                         {"g/备份.zip", "zip"},
                         {"g/图片.png", "png"},
                         {"g/锟斤拷", "odd"},
                         {"g/目录/内.txt", "in"},
                         {"g/" + toUtf8("表.txt"), "table"},
                         {"g/" + bad, "bad"}},
                        {});
    ASSERT_TRUE(served.connect(m_client)) << m_client.lastError().message;
    const std::string g = served.remote("g");

    std::vector<ftp_session::RemoteEntry> entries;
    ASSERT_TRUE(m_client.listEntries(g + "/*", entries)) << m_client.lastError().message;
    EXPECT_EQ(sortedNames(entries), sorted({"资料.doc", "备份.zip", "图片.png", "锟斤拷", "目录",
                                            "表.txt", kBad + kBad + ".bin"}));
    const std::pair<std::string, std::string> files[] = {
        {"资料.doc", "doc"}, {"备份.zip", "zip"}, {"图片.png", "png"},
        {"锟斤拷", "odd"},   {"表.txt", "table"}, {kBad + kBad + ".bin", "bad"}};
    for (const auto& [name, content] : files) {
        EXPECT_EQ(download(g + "/" + name), content) << text::toUtf8(name);
    }

    ASSERT_TRUE(m_client.uploadFile(localFile("new"), g + "/目录/新.txt"));
    EXPECT_EQ(served.at("g/目录/新.txt"), "new");
    ASSERT_TRUE(m_client.renameFile(g + "/" + kBad + kBad + ".bin", g + "/好.bin"));
    EXPECT_EQ(served.at("g/好.bin"), "bad");
    ASSERT_TRUE(m_client.createDirectory(g + "/图片集"));
    EXPECT_EQ(served.at("g/图片集"), "<dir>");

    ASSERT_TRUE(deleteTree(m_client, g)) << m_client.lastError().message;
    EXPECT_EQ(served.at("g"), std::nullopt);
}

std::string serverName(const testing::TestParamInfo<Server>& info) {
    const char* names[] = {"vsftpd", "pyftpdlib", "pureftpd", "proftpd", "scripted"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Servers, MixedNames,
                         testing::Values(Server::Vsftpd, Server::Pyftpdlib, Server::PureFtpd,
                                         Server::Proftpd, Server::Scripted),
                         serverName);
INSTANTIATE_TEST_SUITE_P(Servers, MostlyGbkNames, testing::Values(Server::Vsftpd, Server::Scripted),
                         serverName);

}  // namespace
}  // namespace lumaro::ftp
