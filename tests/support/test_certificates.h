#pragma once
// Server certificates made at test time, in a folder of the test's: self-signed ones with
// `openssl req -x509`, and ones signed by a test authority (valid, expired, or for another
// host) made with the Python cryptography package that python3-openssl brings.

#include <string>

namespace lumaro::test {

struct TestCertificate {
    std::string certificate;  // PEM file paths
    std::string key;
    std::string fingerprint;  // SHA-256 as openssl prints it: "AB:CD:..."
};

// A self-signed certificate named `name` in `directory`, for localhost and 127.0.0.1.
// Empty paths when openssl fails.
TestCertificate makeSelfSignedCertificate(const std::string& directory, const std::string& name);

// A test authority in `directory` (authority.pem, authority.key); its certificate path, empty
// on failure. Trusting it (SSL_CERT_FILE) makes the certificates it signs verify.
std::string makeTestAuthority(const std::string& directory);

// A certificate the authority in `directory` signs for `host` (a name or an address), valid
// from `fromDays` to `toDays` days from now (negative: in the past).
TestCertificate makeSignedCertificate(const std::string& directory, const std::string& name,
                                      const std::string& host, int fromDays, int toDays);

}  // namespace lumaro::test
