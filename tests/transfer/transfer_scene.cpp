#include "transfer/transfer_scene.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings_file.h"
#include "platform/filesystem/native_path.h"
#include "support/system/stored_server.h"

namespace lumaro::test {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

void connectToServer(SystemFixture& f) {
    f.ui().FTP目录框.setText(f.remoteRoot());  // kept by the connect: it holds the login directory
    f.user().choose(f.named().菜单项_连接);
    // The connect logs one line about its encryption (connect_tls_test reads it); the tests
    // here read what their transfers log after it.
    f.process().log.clear();
}

fs::path onServer(SystemFixture& f, const std::string& relative) {
    return fs::path(filesystem::toNativePath(gbText(f.serverFolder()) + "/" + relative));
}

std::unique_ptr<ScriptedFtpServer> startScriptedServer(SystemFixture& f,
                                                       ScriptedServerConfig config) {
    auto server = std::make_unique<ScriptedFtpServer>(std::move(config));
    test::storeServer(f.programFolder().string(), kServerName, server->port());
    return server;
}

UnprivilegedFiles::UnprivilegedFiles() {
    if (::geteuid() == 0) {
        m_previous = ::setfsuid(kNobody);
    }
}

UnprivilegedFiles::~UnprivilegedFiles() {
    if (m_previous >= 0) {
        ::setfsuid(static_cast<uid_t>(m_previous));
    }
}

}  // namespace lumaro::test
