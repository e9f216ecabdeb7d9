#include "platform/ftp_session/tls_stream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/text/encoding.h"

namespace lumaro::ftp_session {
namespace {

// The system's trusted roots (SSL_CERT_FILE and SSL_CERT_DIR override them, as everywhere in
// OpenSSL). The hashed folder is read lazily, one root per lookup, which spares each process
// start the parsing of the whole bundle; where there is no such folder the bundle is loaded.
void loadTrustedRoots(SSL_CTX* ctx) {
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* dir = std::getenv(X509_get_default_cert_dir_env());
    if (file != nullptr) {
        SSL_CTX_load_verify_file(ctx, file);
    }
    const std::string folder = dir != nullptr ? dir : X509_get_default_cert_dir();
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SSL_CTX_load_verify_dir(ctx, folder.c_str());
    } else if (file == nullptr) {
        SSL_CTX_load_verify_file(ctx, X509_get_default_cert_file());
    }
    ERR_clear_error();
}

// Writes to the socket with MSG_NOSIGNAL: a write to a connection the peer (or abort()) has
// closed must fail with EPIPE, never raise SIGPIPE and end the process, as the library's own
// socket writes would.
int writeWithoutSignal(BIO* bio, const char* data, int size) {
    int fd = -1;
    BIO_get_fd(bio, &fd);
    errno = 0;
    const int n = static_cast<int>(::send(fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL));
    BIO_clear_retry_flags(bio);
    if (n <= 0 && BIO_sock_should_retry(n)) {
        BIO_set_retry_write(bio);
    }
    return n;
}

// The library's socket method with the write above.
const BIO_METHOD* socketMethod() {
    static BIO_METHOD* const method = [] {
        const BIO_METHOD* plain = BIO_s_socket();
        BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOCKET, "lumaro socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, writeWithoutSignal);
            BIO_meth_set_read(m, BIO_meth_get_read(plain));
            BIO_meth_set_puts(m, BIO_meth_get_puts(plain));
            BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(plain));
            BIO_meth_set_create(m, BIO_meth_get_create(plain));
            BIO_meth_set_destroy(m, BIO_meth_get_destroy(plain));
        }
        return m;
    }();
    return method;
}

// One client context for the process: TLS 1.2 and newer, the system's trusted roots. The
// verification result is read after the handshake instead of failing it, so that a caller
// can show the certificate that did not pass.
SSL_CTX* clientContext() {
    static SSL_CTX* const context = [] {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        if (ctx == nullptr) {
            return ctx;
        }
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        loadTrustedRoots(ctx);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
        SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // An end without close_notify reads as an end, not as a failure: a failure would
        // send an alert that spoils the session the next data connections resume. Whether
        // close_notify came is noted apart (noteAlert) for the readers that must know.
        SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
        return ctx;
    }();
    return context;
}

bool isAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The library's error queue in words, emptied.
std::string takeErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty()) {
            text += "; ";
        }
        text += line;
    }
    return text;
}

std::string nameText(X509_NAME* name) {
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string utf8(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(bio);
    return text::fromUtf8(utf8);
}

std::string timeText(const ASN1_TIME* time) {
    std::tm tm{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1) {
        return "?";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

std::string hexPairs(const unsigned char* bytes, unsigned int size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        if (i > 0) {
            out += ':';
        }
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &size) != 1) {
        return {};
    }
    return hexPairs(digest, size);
}

}  // namespace

struct TlsStream::Impl {
    SSL* ssl = nullptr;
    bool closeNotify = false;  // the peer's close_notify has come
    ~Impl() { SSL_free(ssl); }
};

namespace {

// The library calls this for every alert read; an end without close_notify reads no alert.
void noteAlert(const SSL* ssl, int where, int alert) {
    if ((where & SSL_CB_READ_ALERT) != 0 && (alert & 0xff) == SSL_AD_CLOSE_NOTIFY) {
        *static_cast<bool*>(SSL_get_app_data(ssl)) = true;
    }
}

}  // namespace

TlsStream::TlsStream(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
TlsStream::~TlsStream() = default;

namespace {
constexpr std::size_t kDataReadAhead = 128 * 1024;
}  // namespace

std::unique_ptr<TlsStream> TlsStream::client(int fd, const std::string& host,
                                             const TlsStream* resumeFrom, std::string& error) {
    ERR_clear_error();
    SSL_CTX* ctx = clientContext();
    auto impl = std::make_unique<Impl>();
    impl->ssl = ctx ? SSL_new(ctx) : nullptr;
    BIO* bio =
        impl->ssl != nullptr && socketMethod() != nullptr ? BIO_new(socketMethod()) : nullptr;
    if (bio == nullptr) {
        error = "cannot set up TLS: " + takeErrors();
        return nullptr;
    }
    SSL_set_app_data(impl->ssl, &impl->closeNotify);  // Impl stays where it is: held by pointer
    SSL_set_info_callback(impl->ssl, noteAlert);
    BIO_set_fd(bio, fd, BIO_NOCLOSE);
    SSL_set_bio(impl->ssl, bio, bio);  // the stream owns it now
    X509_VERIFY_PARAM* param = SSL_get0_param(impl->ssl);
    if (isAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        SSL_set_tlsext_host_name(impl->ssl, host.c_str());
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
    if (resumeFrom != nullptr) {
        if (SSL_SESSION* session = SSL_get_session(resumeFrom->m->ssl)) {
            SSL_set_session(impl->ssl, session);
        }
        // A data connection reads many records a system call instead of two calls a
        // record. Safe because its readers always read until the library wants more before
        // they wait on the socket.
        SSL_set_read_ahead(impl->ssl, 1);
        SSL_set_default_read_buffer_len(impl->ssl, kDataReadAhead);
    }
    std::unique_ptr<TlsStream> stream(new TlsStream(std::move(impl)));
    stream->m_host = host;
    return stream;
}

TlsStream::Step TlsStream::stepResult(int result, const char* what) {
    if (result == 1) {
        return Step::Done;
    }
    const int code = SSL_get_error(m->ssl, result);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
        m_want = code == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        return Step::Wait;
    }
    std::string detail = takeErrors();
    if (detail.empty()) {
        detail = code == SSL_ERROR_SYSCALL || code == SSL_ERROR_ZERO_RETURN
                     ? "the connection closed"
                     : "TLS error " + std::to_string(code);
    }
    m_error = std::string(what) + ": " + detail;
    return Step::Failed;
}

TlsStream::Step TlsStream::handshake() {
    ERR_clear_error();
    return stepResult(SSL_connect(m->ssl), "TLS handshake");
}

ssize_t TlsStream::ioResult(int result, std::size_t done, const char* what) {
    if (result == 1) {
        return static_cast<ssize_t>(done);
    }
    const int code = SSL_get_error(m->ssl, result);
    if (code == SSL_ERROR_ZERO_RETURN) {
        return 0;
    }
    if (code == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == 0) {
        return 0;
    }
    if (stepResult(result, what) == Step::Wait) {
        errno = EAGAIN;
    } else if (code != SSL_ERROR_SYSCALL || errno == 0) {
        errno = EPROTO;
    }
    return -1;
}

ssize_t TlsStream::read(char* buffer, std::size_t size) {
    ERR_clear_error();
    errno = 0;
    std::size_t done = 0;
    const int result = SSL_read_ex(m->ssl, buffer, size, &done);
    return ioResult(result, done, "TLS read");
}

ssize_t TlsStream::write(const char* data, std::size_t size) {
    ERR_clear_error();
    errno = 0;
    std::size_t done = 0;
    const int result = SSL_write_ex(m->ssl, data, size, &done);
    return ioResult(result, done, "TLS write");
}

TlsStream::Step TlsStream::shutdown() {
    ERR_clear_error();
    const int result = SSL_shutdown(m->ssl);
    // 0: our close_notify is out; the peer's is not awaited.
    return result >= 0 ? Step::Done : stepResult(result, "TLS close");
}

bool TlsStream::closeNotifyReceived() const {
    return m->closeNotify;
}

std::string TlsStream::protocol() const {
    return SSL_get_version(m->ssl);
}

bool TlsStream::resumed() const {
    return SSL_session_reused(m->ssl) == 1;
}

std::string TlsStream::fingerprint() const {
    X509* peer = SSL_get1_peer_certificate(m->ssl);
    std::string out = sha256Of(peer);
    X509_free(peer);
    return out;
}

ServerCertificate TlsStream::certificate() const {
    ServerCertificate out;
    out.host = m_host;
    X509* peer = SSL_get1_peer_certificate(m->ssl);
    if (peer == nullptr) {
        out.verifyError = "the server showed no certificate";
        return out;
    }
    out.subject = nameText(X509_get_subject_name(peer));
    out.issuer = nameText(X509_get_issuer_name(peer));
    out.notBefore = timeText(X509_get0_notBefore(peer));
    out.notAfter = timeText(X509_get0_notAfter(peer));
    out.fingerprint = sha256Of(peer);
    X509_free(peer);
    const long result = SSL_get_verify_result(m->ssl);
    out.verified = result == X509_V_OK;
    if (!out.verified) {
        out.verifyError = X509_verify_cert_error_string(result);
    }
    return out;
}

std::string normalFingerprint(const std::string& text) {
    std::string hex;
    for (char c : text) {
        if (c == ':') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return {};
        }
        hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (hex.size() != 64) {
        return {};
    }
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (i > 0) {
            out += ':';
        }
        out += hex.substr(i, 2);
    }
    return out;
}

}  // namespace lumaro::ftp_session
