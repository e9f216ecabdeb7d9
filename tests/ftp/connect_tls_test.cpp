// Connecting through the whole system (headless window, real servers): the certificate box
// answered by the user, the message log's line about each connect's security, and status part
// 0 with its usual texts; encrypted data cut short, told in the log.
#include <gtest/gtest.h>

#include "app/status_parts.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace lumaro::test {
namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ConnectTls, TheLogSaysHowEachConnectIsSecured) {
    struct Case {
        const char* name;
        bool tls;
        int answer;  // to the certificate box
        const char* status;
        const char* logLine;
    };
    const Case cases[] = {
        {"trusted this time", true, 1, "连接服务器成功", "已建立加密连接（TLSv1.3）"},
        {"not trusted", true, 2, "连接服务器失败！", "服务器证书不受信任，已取消连接"},
        {"no TLS offered", false, 0, "连接服务器成功", "服务器不支持加密，本次连接未加密"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir certificates;
        ServerOptions options;
        if (c.tls) {
            const TestCertificate made = makeSelfSignedCertificate(certificates.str(), "server");
            options.tlsCertificate = made.certificate;
            options.tlsKey = made.key;
        }
        SystemFixture f;
        std::string error;
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error, options)) << error;
        f.storeConnectionString();
        f.openWindow();
        f.dialogs().queueChoice(c.answer);
        f.choose(f.named().菜单项_连接);
        f.waitForWorkers();
        EXPECT_EQ(f.status(app::kConnectionPart), c.status);
        const std::vector<std::string> lines = f.user().logLines();
        EXPECT_TRUE(hasLine(lines, c.logLine)) << ::testing::PrintToString(lines);
        std::size_t boxes = 0;
        for (const auto& shown : f.dialogs().shown()) {
            boxes += shown.kind == ui::headless::DialogKind::Choice;
        }
        EXPECT_EQ(boxes, c.tls ? 1u : 0u);
    }
}

// Encrypted data that ends without close_notify and without a size to vouch for it: the
// listing shows nothing, and 全部下载 keeps no file, and the log says why each time.
TEST(ConnectTls, EncryptedDataCutShortIsToldAndNeverTakenAsWhole) {
    struct Case {
        const char* name;
        DataEndFault fault;
        std::vector<std::string> listed;
        std::vector<std::string> logLines;
    };
    const Case cases[] = {
        {"listing", DataEndFault::Every, {}, {"加密数据连接提前结束，未能列出目录"}},
        {"全部下载",
         DataEndFault::FilesOnly,
         {"a.bin"},
         {"a.bin 加密数据连接提前结束", "a.bin    下载失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir certificates;
        const TestCertificate made = makeSelfSignedCertificate(certificates.str(), "server");
        ServerOptions options;
        options.tlsCertificate = made.certificate;
        options.tlsKey = made.key;
        options.dataEndFault = c.fault;
        options.noSizeCommand = true;
        SystemFixture f;
        std::string error;
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error, options)) << error;
        ASSERT_TRUE(writeFile(f.serverFolder() / "a.bin", patternBytes(100000, 4)));
        f.storeConnectionString();
        f.openWindow();
        f.dialogs().queueChoice(1);  // trust the certificate this time
        f.choose(f.named().菜单项_连接);
        f.waitForWorkers();
        EXPECT_EQ(f.remoteNames(), c.listed);
        if (!c.listed.empty()) {
            f.user().choose(f.named().菜单项_全部下载);
            EXPECT_FALSE(std::filesystem::exists(f.localFolder() / "a.bin"));
        }
        const std::vector<std::string> lines = f.user().logLines();
        for (const std::string& line : c.logLines) {
            EXPECT_TRUE(hasLine(lines, line)) << ::testing::PrintToString(lines);
        }
    }
}

}  // namespace
}  // namespace lumaro::test
