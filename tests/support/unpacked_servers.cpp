#include "support/unpacked_servers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace lumaro::test {

std::string unpackedServersFolder() {
    const char* chosen = std::getenv("LUMARO_TEST_SERVERS");
    return chosen != nullptr && *chosen != '\0' ? std::string(chosen)
                                                : std::string(LUMARO_UNPACKED_SERVERS);
}

std::string unpackedProgram(const std::string& relative) {
    return unpackedServersFolder() + "/" + relative;
}

std::string unpackedServerUnavailable(UnpackedServer server) {
    const char* name = server == UnpackedServer::PureFtpd ? "pure-ftpd" : "ProFTPD";
    const std::string program = unpackedProgram(
        server == UnpackedServer::PureFtpd ? "usr/sbin/pure-ftpd" : "usr/sbin/proftpd");
    if (::access(program.c_str(), X_OK) != 0) {
        return std::string(name) + " is not unpacked at " + program + ": run scripts/setup";
    }
    if (::geteuid() != 0) {
        return std::string(name) + " chroots its users and changes user at login: it needs root";
    }
    if (::getpwnam("ftp") == nullptr) {
        return std::string(name) + " needs the system user ftp (vsftpd's package makes it)";
    }
    return "";
}

bool prepareVirtualUserArea(const std::string& root, std::string& area, uid_t& uid, gid_t& gid,
                            std::string& error) {
    const passwd* ftpUser = ::getpwnam("ftp");
    area = root + "/pub";
    ::mkdir(area.c_str(), 0755);
    ::chmod(root.c_str(), 0755);
    if (ftpUser == nullptr || ::chown(area.c_str(), ftpUser->pw_uid, ftpUser->pw_gid) != 0) {
        error = "the virtual user needs the system user ftp";
        return false;
    }
    uid = ftpUser->pw_uid;
    gid = ftpUser->pw_gid;
    return true;
}

}  // namespace lumaro::test
