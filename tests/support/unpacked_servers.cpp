/*
 * Finds the pure-ftpd and ProFTPD programs in the unpacked package tree, says why one cannot be
 * started by this process, and prepares the folder where the virtual user may write. Reasons and
 * errors come back as text for the tests to report.
 */
#include "support/unpacked_servers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace lumaro::test {

namespace fs = std::filesystem;

std::string unpackedServersFolder() {
    const char* chosen = std::getenv("LUMARO_TEST_SERVERS");
    // An empty LUMARO_TEST_SERVERS counts as unset.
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
    // The checks run in this order, and the first that fails gives the reason. Any value other
    // than PureFtpd is treated as ProFTPD.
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
    // ProFTPD enters the home as the user: every folder above it must let others pass (a
    // test's temporary folder is made for its owner alone).
    for (fs::path above = fs::path(root).parent_path(); above != above.root_path();
         above = above.parent_path()) {
        std::error_code ignored;
        // Walks from root's parent up to, but not including, the filesystem root. For /tmp/a/srv
        // it checks /tmp/a and then /tmp, adding the others-execute bit only where it is missing.
        if ((fs::status(above, ignored).permissions() & fs::perms::others_exec) ==
            fs::perms::none) {
            fs::permissions(above, fs::perms::others_exec, fs::perm_options::add, ignored);
        }
    }
    // An existing pub folder is fine because mkdir's result is not used. Success rests on the
    // chown, and uid and gid are written only when it works.
    if (ftpUser == nullptr || ::chown(area.c_str(), ftpUser->pw_uid, ftpUser->pw_gid) != 0) {
        error = "the virtual user needs the system user ftp";
        return false;
    }
    uid = ftpUser->pw_uid;
    gid = ftpUser->pw_gid;
    return true;
}

}  // namespace lumaro::test
