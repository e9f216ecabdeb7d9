#pragma once
// OpenSSH's sshd for tests: started in the foreground (/usr/sbin/sshd -D -e -f <own config>)
// on a free loopback port, with host keys made at run time by ssh-keygen, its own
// authorized_keys file, and "sftp" served by internal-sftp starting in servedFolder(). It
// never relies on a system-wide sshd; root may log in (tests run as root). Its log
// (LogLevel DEBUG1, so every login attempt shows) is in log().

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lumaro::test {

struct SshdOptions {
    bool passwordLogin = false;  // PasswordAuthentication (checked against the shadow file)
    // KbdInteractiveAuthentication through PAM (UsePAM yes); password logins then go through
    // PAM's questions only.
    bool keyboardInteractive = false;
    // The folder "sftp" starts in; empty: a folder "served" of the work folder.
    std::string servedFolder;
};

class SshdProcess {
public:
    // `workDir` (must exist) holds the config, keys, log and the served folder. Null with
    // `error` set when sshd cannot be started.
    static std::unique_ptr<SshdProcess> start(const std::string& workDir,
                                              const SshdOptions& options, std::string& error);
    ~SshdProcess();  // kills it
    SshdProcess(const SshdProcess&) = delete;
    SshdProcess& operator=(const SshdProcess&) = delete;

    std::uint16_t port() const { return m_port; }
    const std::string& servedFolder() const { return m_served; }

    // Stops sshd (connections it holds end), and starts it again on the same port.
    void stop();
    bool startAgain(std::string& error);
    // Replaces the host key by a new one and restarts, so that clients that knew the old
    // key see it changed.
    bool newHostKey(std::string& error);

    // The host key: "ssh-ed25519 AAAA...", and its fingerprint as OpenSSH prints it.
    std::string hostPublicKey() const;
    std::string hostKeyFingerprint() const;
    // The known_hosts line for this server: "[127.0.0.1]:PORT ssh-ed25519 AAAA...".
    std::string knownHostsLine() const;

    // Lets the holder of this public key ("ssh-ed25519 AAAA... comment") log in.
    bool authorize(const std::string& publicKey);
    // What sshd logged so far.
    std::string log() const;
    // Waits (10 s at most) until the log holds `text`.
    bool waitForLog(const std::string& text) const;

private:
    SshdProcess(std::string workDir, SshdOptions options)
        : m_dir(std::move(workDir)), m_options(options) {}
    bool makeHostKey(std::string& error);
    bool writeConfig();
    bool launch(std::string& error);

    std::string m_dir;
    SshdOptions m_options;
    std::string m_served;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace lumaro::test
