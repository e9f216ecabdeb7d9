// The protocol of a server in the server-management window (headless binding, real profile
// file, real settings file): the "协议：" box, the port that follows it, what is saved and what
// "连接" leaves for the connect; and profile files written before the protocol existed.
#include <gtest/gtest.h>

#include <filesystem>

#include "profiles/profile_fields.h"
#include "profiles/profile_test_support.h"
#include "profiles/server_manager_scene.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

using test::Profile;
using test::ServerManagerScene;
namespace keys = app::settings_keys;

constexpr int kFtp = 0;  // positions in the protocol box
constexpr int kSftp = 1;

// A profile file as versions before SFTP wrote it, made with their SQL: five fields, no protocol.
void writeOldProfileFile(const std::string& path, const std::vector<Profile>& profiles) {
    test::RawConnection db(path);
    ASSERT_TRUE(db.exec("PRAGMA application_id = 1282232434; PRAGMA user_version = 1;"));
    ASSERT_TRUE(
        db.exec("CREATE TABLE fields (position INTEGER PRIMARY KEY, name BLOB NOT NULL, "
                "type INTEGER NOT NULL, width INTEGER NOT NULL);"));
    ASSERT_TRUE(
        db.exec("CREATE TABLE records (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                "deleted INTEGER NOT NULL DEFAULT 0, f1 BLOB NOT NULL DEFAULT x'', "
                "f2 BLOB NOT NULL DEFAULT x'', f3 BLOB NOT NULL DEFAULT x'', "
                "f4 BLOB NOT NULL DEFAULT x'', f5 BLOB NOT NULL DEFAULT x'');"));
    ASSERT_TRUE(
        db.exec("INSERT INTO fields VALUES (1, CAST('服务器名' AS BLOB), 1, 60), "
                "(2, CAST('IP' AS BLOB), 1, 20), (3, CAST('端口' AS BLOB), 1, 12), "
                "(4, CAST('用户名' AS BLOB), 1, 26), (5, CAST('密码' AS BLOB), 1, 20);"));
    for (const Profile& p : profiles) {
        ASSERT_TRUE(db.exec("INSERT INTO records (f1, f2, f3, f4, f5) VALUES (CAST('" + p[0] +
                            "' AS BLOB), CAST('" + p[1] + "' AS BLOB), CAST('" + p[2] +
                            "' AS BLOB), CAST('" + p[3] + "' AS BLOB), CAST('" + p[4] +
                            "' AS BLOB));"));
    }
}

class ServerProtocolTest : public ::testing::Test {
protected:
    void open() { scene.manager.open(); }
    void pickProtocol(int position) { server.组合框_协议.userPick(position); }
    std::string protocolShown() const { return server.组合框_协议.text(); }
    // The stored protocol of each profile, in file order.
    std::vector<std::string> storedProtocols() const {
        ProfileStore store;
        std::vector<std::string> out;
        if (store.open(scene.storePath)) {
            for (store.goFirst(); !store.isAfterLast(); store.skip()) {
                out.push_back(store.readField(kFieldProtocol));
            }
        }
        return out;
    }
    std::size_t fieldsInFile() const {
        ProfileStore store;
        return store.open(scene.storePath) ? store.fields().size() : 0;
    }

    lumaro::test::TempDir dir;
    ServerManagerScene scene{dir.str()};
    ui::headless::ServerManagerControls& server = scene.server;
};

TEST_F(ServerProtocolTest, TheBoxOffersFtpAndSftpAndANewFileKeepsTheProtocol) {
    open();
    ASSERT_EQ(server.组合框_协议.itemCount(), 2);
    EXPECT_EQ(server.组合框_协议.itemText(0), "FTP");
    EXPECT_EQ(server.组合框_协议.itemText(1), "SFTP");
    EXPECT_EQ(protocolShown(), "FTP");
    EXPECT_EQ(server.标签6.text(), "协议：");
    ASSERT_EQ(scene.store.fields().size(), 6u);
    EXPECT_EQ(scene.store.fields()[5].name, "协议");

    scene.fill({"s", "10.0.0.1", "21", "u", "p"});
    pickProtocol(kSftp);
    server.按钮4.userClick();
    scene.fill({"f", "10.0.0.2", "21", "u", "p"});
    pickProtocol(kFtp);
    server.按钮4.userClick();
    EXPECT_EQ(storedProtocols(), (std::vector<std::string>{"SFTP", "FTP"}));

    // Picking a profile shows its protocol (and picking does not touch the stored port).
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(protocolShown(), "SFTP");
    EXPECT_EQ(server.编辑框_端口.text(), "22");
    server.组合框_服务器名称.userPick(1);
    EXPECT_EQ(protocolShown(), "FTP");
    EXPECT_EQ(server.编辑框_端口.text(), "21");
}

TEST_F(ServerProtocolTest, ThePortFollowsTheProtocolOnlyFromTheOthersDefault) {
    struct Case {
        const char* port;
        int pick;
        const char* after;
    };
    const Case cases[] = {
        {"21", kSftp, "22"}, {"22", kFtp, "21"}, {"2121", kSftp, "2121"}, {"", kSftp, ""},
        {"22", kSftp, "22"}, {"21", kFtp, "21"}, {"2222", kFtp, "2222"},  {"021", kSftp, "021"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " → " + std::to_string(c.pick));
        pickProtocol(c.pick == kSftp ? kFtp : kSftp);
        server.编辑框_端口.setText(c.port);
        pickProtocol(c.pick);
        EXPECT_EQ(server.编辑框_端口.text(), c.after);
    }
}

TEST_F(ServerProtocolTest, AnOldFileOpensWithEveryServerFtpAndStaysOldUntilAnSftpSave) {
    const std::vector<Profile> old = {{"a", "1.1.1.1", "21", "ua", "pa"},
                                      {"b", "2.2.2.2", "2122", "ub", "pb"}};
    writeOldProfileFile(scene.storePath, old);
    scene.settings.write(keys::kSelectedServer, "1");
    open();
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(scene.boxes(), (std::array<std::string, 5>{"b", "2.2.2.2", "2122", "ub", "pb"}));
    EXPECT_EQ(protocolShown(), "FTP");
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(protocolShown(), "FTP");

    // An FTP save writes the five fields the file has; older versions can still write it.
    server.编辑框_用户名.setText("ua2");
    server.按钮4.userClick();
    EXPECT_TRUE(scene.takeMessages().empty());
    EXPECT_EQ(fieldsInFile(), 5u);
    EXPECT_EQ(test::profilesInFile(scene.storePath)[0],
              (Profile{"a", "1.1.1.1", "21", "ua2", "pa"}));

    // Saved as SFTP, the file gains the protocol; the other server stays FTP.
    pickProtocol(kSftp);
    server.按钮4.userClick();
    EXPECT_TRUE(scene.takeMessages().empty());
    EXPECT_EQ(fieldsInFile(), 6u);
    EXPECT_EQ(storedProtocols(), (std::vector<std::string>{"SFTP", ""}));
    EXPECT_EQ(test::profilesInFile(scene.storePath),
              (std::vector<Profile>{{"a", "1.1.1.1", "22", "ua2", "pa"}, old[1]}));

    server.按钮2.userClick();
    open();
    server.组合框_服务器名称.userPick(1);
    EXPECT_EQ(protocolShown(), "FTP");
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(protocolShown(), "SFTP");
}

// "连接" leaves the protocol in the connection string, and the connect uses it: an SFTP server
// is never logged in to as FTP, even when an FTP server listens on its port.
TEST_F(ServerProtocolTest, ConnectLeavesTheProtocolForTheConnect) {
    lumaro::test::TempDir serverDir;
    std::string error;
    auto ftpServer = lumaro::test::FtpServerProcess::startPyftpdlib(
        serverDir.makeSubdir("root"), serverDir.makeSubdir("work"), {}, error);
    ASSERT_TRUE(ftpServer) << error;
    const std::string port = std::to_string(ftpServer->port());
    struct Case {
        int protocol;
        std::string connection;
        bool loggedInAsFtp;
    };
    const Case cases[] = {
        {kFtp, "n|127.0.0.1|" + port + "|lumaro|secret", true},
        {kSftp, "n|127.0.0.1|" + port + "/sftp|lumaro|secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        open();
        scene.fill({"n", "127.0.0.1", port, "lumaro", "secret"});
        pickProtocol(c.protocol);
        server.按钮3.userClick();
        scene.connects();
        EXPECT_EQ(scene.setting(keys::kConnectionString), c.connection);
        EXPECT_EQ(scene.ftp.isConnectedAs("127.0.0.1", "lumaro", "secret", ftpServer->port(),
                                          ftp_session::Protocol::Ftp),
                  c.loggedInAsFtp);
        scene.ftp.disconnect();
    }
}

// An SFTP server may be logged in to with the user's keys alone: it is saved and connected to
// with an empty password. An FTP server still needs one.
TEST_F(ServerProtocolTest, OnlyAnSftpServerMayHaveAnEmptyPassword) {
    struct Case {
        int protocol;
        std::vector<test::Message> saved;
        std::vector<test::Message> connected;
        std::string connection;
    };
    const Case cases[] = {
        {kFtp, {test::plain("请输入完整信息再保存")}, {test::plain("请输入完整信息!")}, "<absent>"},
        {kSftp, {test::info("已保存")}, {}, "n|127.0.0.1|1/sftp|me|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        open();
        pickProtocol(c.protocol);
        scene.fill({"n", "127.0.0.1", "1", "me", ""});
        server.按钮4.userClick();
        EXPECT_EQ(scene.takeMessages(), c.saved);
        server.按钮3.userClick();
        scene.connects();
        EXPECT_EQ(scene.takeMessages(), c.connected);
        EXPECT_EQ(scene.setting(keys::kConnectionString), c.connection);
        server.按钮2.userClick();
    }
    EXPECT_EQ(storedProtocols(), std::vector<std::string>{"SFTP"});
}

// A field added to an open file: kept at once, empty in every record, and refused when it
// cannot be one.
TEST(ProfileStoreAppendField, AddsAnEmptyColumnOnceAndOnlyToAnOpenFile) {
    lumaro::test::TempDir dir;
    const std::string path = dir.child("ipsjk.edb");
    ProfileStore store;
    EXPECT_FALSE(store.appendField("协议", FieldType::Text, 8));  // nothing open
    ASSERT_TRUE(test::writeProfileFile(path, {{"a", "h", "21", "u", "p"}}));
    ASSERT_TRUE(store.open(path));
    EXPECT_FALSE(store.appendField("IP", FieldType::Text, 8));  // there already
    EXPECT_FALSE(store.appendField("", FieldType::Text, 8));
    EXPECT_FALSE(store.appendField("x", FieldType::Text, 0));
    EXPECT_EQ(store.fields().size(), 5u);
    ASSERT_TRUE(store.appendField("协议", FieldType::Text, 8));
    EXPECT_EQ(store.readField("协议"), "");
    EXPECT_TRUE(store.modifyRecord({"a", "h", "22", "u", "p", "SFTP-and-more"}));
    EXPECT_EQ(store.readField("协议"), "SFTP-and");  // its width
    store.close();

    ProfileStore again;
    ASSERT_TRUE(again.open(path));
    ASSERT_EQ(again.fields().size(), 6u);
    EXPECT_EQ(again.fields()[5], (FieldDefinition{"协议", FieldType::Text, 8}));
    EXPECT_EQ(again.readField("协议"), "SFTP-and");
    EXPECT_TRUE(again.addRecord({"b", "h", "21", "u", "p", "FTP"}));
}

}  // namespace
}  // namespace lumaro::profiles
