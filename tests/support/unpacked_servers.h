#pragma once
// pure-ftpd and ProFTPD for the tests. Their Debian packages conflict with vsftpd's, so they
// are never installed: scripts/setup downloads the packages and unpacks them (dpkg -x) into
// the project's folder .servers, and the tests run the programs from there.

#include <sys/types.h>

#include <string>

namespace lumaro::test {

enum class UnpackedServer { PureFtpd, Proftpd };

// The folder the packages are unpacked into: $LUMARO_TEST_SERVERS when set, else the
// project's .servers.
std::string unpackedServersFolder();

// A program of the unpacked tree: unpackedProgram("usr/sbin/proftpd").
std::string unpackedProgram(const std::string& relative);

// Why `server` cannot be started here, "" when it can: not unpacked (scripts/setup was not
// run), or the test does not run as root (both servers chroot and change user at login).
std::string unpackedServerUnavailable(UnpackedServer server);

// The virtual user's password "secret" as crypt() keeps it (SHA-512), for the servers' own
// password files.
inline constexpr const char* kVirtualUserHash =
    "$6$lumarotest$vlNG3C.X2EUSsVTwfGY8KnH/oLp.snW.fdf1yHvYMugCINIpl2kEJMdCNx6Z/"
    "GJ2xWekJZByjRQqbu2TgJUB70";

// The writable area "pub" in `root`, owned by the system user "ftp" as whom the virtual user
// works; `root` itself readable by all, and the folders above it passable. False (with
// `error`) when there is no such user.
bool prepareVirtualUserArea(const std::string& root, std::string& area, uid_t& uid, gid_t& gid,
                            std::string& error);

}  // namespace lumaro::test
