/*
 * Creates certificate files for TLS tests by running outside tools through the shell: openssl for
 * self-signed certificates and fingerprints, and an embedded Python script for a test authority
 * and the certificates it signs. Every path and name goes through quoted() before it reaches
 * std::system, and tool output is thrown away, so success is judged only by exit status.
 * finished() turns a result into a TestCertificate and adds the fingerprint read back with
 * openssl. makeSignedCertificate reads authority.pem and authority.key from its directory, so
 * makeTestAuthority must have run there first.
 */
#include "support/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumaro::test {
namespace {

// Makes the authority ("authority DIR") or a certificate it signs ("leaf DIR NAME HOST FROM TO").
constexpr const char* kCertificateScript = R"PY(
import datetime, ipaddress, sys
from cryptography import x509
from cryptography.x509.oid import NameOID
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])
def save(path, data):
    with open(path, 'wb') as f:
        f.write(data)
def save_key(path, key):
    save(path, key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                 serialization.NoEncryption()))
now = datetime.datetime.utcnow()
day = datetime.timedelta(days=1)
directory = sys.argv[2]
if sys.argv[1] == 'authority':
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(name('Lumaro Test Authority'))
            .issuer_name(name('Lumaro Test Authority')).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - day).not_valid_after(now + 30 * day)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    save(directory + '/authority.pem', cert.public_bytes(serialization.Encoding.PEM))
    save_key(directory + '/authority.key', key)
else:
    leaf, host, first, last = sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6])
    with open(directory + '/authority.pem', 'rb') as f:
        authority = x509.load_pem_x509_certificate(f.read())
    with open(directory + '/authority.key', 'rb') as f:
        authority_key = serialization.load_pem_private_key(f.read(), None)
    try:
        alt = x509.IPAddress(ipaddress.ip_address(host))
    except ValueError:
        alt = x509.DNSName(host)
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(name(host)).issuer_name(authority.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now + first * day).not_valid_after(now + last * day)
            .add_extension(x509.SubjectAlternativeName([alt]), critical=False)
            .sign(authority_key, hashes.SHA256()))
    save(directory + '/' + leaf + '.pem', cert.public_bytes(serialization.Encoding.PEM))
    save_key(directory + '/' + leaf + '.key', key)
)PY";

// Wraps text in single quotes for the shell, closing and reopening the quotes around each embedded
// quote, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The SHA-256 fingerprint of a PEM certificate, as openssl prints it.
std::string fingerprintOf(const std::string& certificate) {
    // openssl's output is sent to a file next to the certificate and read back, because
    // std::system returns only the exit status.
    const std::string out = certificate + ".sha256";
    const std::string command = "openssl x509 -in " + quoted(certificate) +
                                " -noout -fingerprint -sha256 >" + quoted(out) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::string line = readAll(out);
    // Keeps only what follows the first '=' and strips trailing CR and LF, which leaves the
    // colon-separated hex. A missing '=' or a failed command gives an empty string.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return {};
    }
    line = line.substr(equals + 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

TestCertificate finished(const std::string& certificate, const std::string& key, bool made) {
    // A failed tool leaves all three fields empty. If the tool succeeded but openssl then fails,
    // only the fingerprint is empty.
    if (!made) {
        return {};
    }
    return {certificate, key, fingerprintOf(certificate)};
}

bool runScript(const std::string& arguments) {
    // With -c, the script's sys.argv[1] is the first word of arguments, which picks the authority
    // or the leaf branch. Callers must already have quoted every argument.
    const std::string command =
        "/usr/bin/python3 -c " + quoted(kCertificateScript) + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace

TestCertificate makeSelfSignedCertificate(const std::string& directory, const std::string& name) {
    const std::string certificate = directory + "/" + name + ".pem";
    const std::string key = directory + "/" + name + ".key";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=localhost/O=Lumaro Test' "
        "-addext 'subjectAltName=DNS:localhost,IP:127.0.0.1' -keyout " +
        quoted(key) + " -out " + quoted(certificate) + " >/dev/null 2>&1";
    return finished(certificate, key, std::system(command.c_str()) == 0);
}

std::string makeTestAuthority(const std::string& directory) {
    // Success rests on the script's exit status alone; the returned path is built here, not
    // checked on disk.
    return runScript("authority " + quoted(directory)) ? directory + "/authority.pem"
                                                       : std::string();
}

TestCertificate makeSignedCertificate(const std::string& directory, const std::string& name,
                                      const std::string& host, int fromDays, int toDays) {
    // The day offsets go unquoted because to_string gives only digits and a sign. For example,
    // fromDays -10 and toDays -1 give a certificate that has already expired.
    const bool made =
        runScript("leaf " + quoted(directory) + " " + quoted(name) + " " + quoted(host) + " " +
                  std::to_string(fromDays) + " " + std::to_string(toDays));
    return finished(directory + "/" + name + ".pem", directory + "/" + name + ".key", made);
}

}  // namespace lumaro::test
