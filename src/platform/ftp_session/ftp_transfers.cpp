// FtpSession: listings, retrieve and store, each streaming through fixed-size buffers.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/ftp_session/file_sender.h"
#include "platform/ftp_session/ftp_session.h"
#include "platform/ftp_session/line_splitter.h"
#include "platform/ftp_session/list_argument.h"
#include "platform/ftp_session/name_encoding.h"

namespace lumaro::ftp_session {
namespace {

constexpr std::size_t kListReadChunk = 256 * 1024;

// A listing line as the system's text, for the log: read as UTF-8 or GBK as its bytes allow
// (UTF-8 where both could be meant and the server speaks it), control bytes shown as "?".
std::string listLineText(std::string_view bytes, bool utf8Server) {
    std::string shown(bytes);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    switch (classifyName(shown)) {
        case NameBytes::Ascii:
            return shown;
        case NameBytes::Utf8Only:
            return nameText(shown, NameEncoding::Utf8);
        case NameBytes::Both:
            return nameText(shown, utf8Server ? NameEncoding::Utf8 : NameEncoding::Gbk);
        default:
            return nameText(shown, NameEncoding::Gbk);
    }
}

// Writes all of `size` bytes; false with errno set when the file refuses them.
bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t w = ::write(fd, data + written, size - written);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            if (w == 0) {
                errno = EIO;
            }
            return false;
        }
        written += static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

bool FtpSession::prepareTransfer(std::string_view remotePath, std::optional<std::string>& wire) {
    if (!ready()) {
        return false;
    }
    wire = toWire(remotePath);
    m_bytes.store(0);
    return wire.has_value();
}

// The file's size from SIZE, when the server offers that command (its answer counts bytes
// of the binary type, which the session always uses). No size when it is not offered or
// not answered with one; false only when the conversation itself failed.
bool FtpSession::askSize(const std::string& wirePath, std::optional<std::uint64_t>& size) {
    size.reset();
    if (!m_conn.features.count("SIZE") || wirePath.empty()) {
        return true;
    }
    FtpReply reply;
    if (!command("SIZE " + wirePath, reply)) {
        return false;
    }
    size = parseSizeReply(reply);
    return true;
}

// The next bytes of the data connection, waiting for them: > 0 bytes read, 0 at the end of
// the data, -1 on failure with the error set.
ssize_t FtpSession::receiveData(DataChannel& channel, char* buffer, std::size_t size,
                                const char* what) {
    while (true) {
        const ssize_t n = channel.end().receive(buffer, size);
        if (n == 0) {
            noteDataEnd(channel);
        }
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            dataBroke(channel, errno);
            return -1;
        }
        if (!waitOnData(channel, channel.end().waitEvents(POLLIN), what)) {
            return -1;
        }
    }
}

// The end of the server's data: over TLS, whether close_notify announced it.
void FtpSession::noteDataEnd(DataChannel& channel) {
    channel.endUnannounced = channel.tls && !channel.tls->closeNotifyReceived();
}

// The data connection was reset: the data is cut short whatever the server says next. Its
// final reply is read so that the conversation stays in step.
bool FtpSession::dataBroke(DataChannel& channel, int error) {
    const std::string why =
        error == EPROTO && channel.tls ? channel.tls->error() : std::string(std::strerror(error));
    channel.close();
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    // A 425 here says the server never meant to use the connection (see retryPassively).
    return fail(FtpErrorKind::TransferIncomplete, "data connection broke: " + why,
                reply.code == 425 ? 425 : 0);
}

bool FtpSession::list(std::string_view directory, std::vector<RemoteEntry>& entries,
                      ListCommand command) {
    m_conn.unreadableListLine.reset();
    std::optional<std::string> wire;
    if (!prepareTransfer(directory, wire)) {
        return false;
    }
    const std::size_t before = entries.size();
    const bool mlsd = command == ListCommand::Best && usesMlsd();
    bool listed = false;
    if (!mlsd && listArgumentIsUnsafe(*wire)) {
        listed = listFromInside(*wire, entries);  // MLSD's argument is a plain path to every server
    } else if (!mlsd) {
        listed = listShowingHidden(*wire, entries);
    } else {
        listed = listWith(wire->empty() ? "MLSD" : "MLSD " + *wire, true, entries);
    }
    if (listed) {
        // Read as a whole: the other names of the listing settle names of two readings.
        m_conn.names.readListing(*wire, entries, before);
    }
    return listed;
}

bool FtpSession::listWith(const std::string& commandLine, bool mlsd,
                          std::vector<RemoteEntry>& entries) {
    return listOnce(commandLine, mlsd, entries) ||
           (retryPassively() && listOnce(commandLine, mlsd, entries));
}

bool FtpSession::listOnce(const std::string& commandLine, bool mlsd,
                          std::vector<RemoteEntry>& entries) {
    m_bytes.store(0);  // each listing is held to the bounds on its own
    DataChannel channel;
    if (!openData(commandLine, channel)) {
        return false;
    }
    const std::size_t before = entries.size();
    if (receiveListing(channel, mlsd, entries) && finishTransfer(channel, 0, false)) {
        return true;
    }
    entries.resize(before);
    return false;
}

// Parses lines as they arrive, so the listing is never held as text; the entries are bounded
// by the listing limits.
bool FtpSession::receiveListing(DataChannel& channel, bool mlsd,
                                std::vector<RemoteEntry>& entries) {
    const std::size_t before = entries.size();
    // One parser for the whole listing: some formats (VMS) spread an entry over two lines.
    ListingParser parser(mlsd ? ListingFormat::Mlsd : ListingFormat::List);
    LineSplitter lines(kMaxListLine);
    std::unique_ptr<char[]> buffer(new char[kListReadChunk]);
    std::string_view line;
    while (true) {
        const ssize_t n = receiveData(channel, buffer.get(), kListReadChunk, "listing data");
        if (n <= 0) {
            if (n == 0 && lines.finish(line)) {
                addListEntry(parser, line, entries);  // the last line had no line end
            }
            parser.finish();
            const std::optional<std::string>& unreadable = parser.firstUnreadableLine();
            m_conn.unreadableListLine =
                unreadable ? std::optional(listLineText(*unreadable, utf8Names())) : std::nullopt;
            return n == 0;
        }
        m_bytes.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        lines.feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
        while (lines.next(line)) {
            addListEntry(parser, line, entries);
        }
        if (const char* bound = listingBoundPassed(entries.size() - before)) {
            return stopListing(channel, std::string("a listing over the bound of its ") + bound);
        }
    }
}

void FtpSession::addListEntry(ListingParser& parser, std::string_view line,
                              std::vector<RemoteEntry>& entries) {
    std::optional<RemoteEntry> entry = parser.addLine(line);
    if (entry) {
        entries.push_back(std::move(*entry));  // its name is read once the listing is whole
    }
}

// "entries" or "bytes" when the listing so far has passed that bound; null within them.
const char* FtpSession::listingBoundPassed(std::size_t entryCount) const {
    if (entryCount > m_listingLimits.entries) {
        return "entries";
    }
    return bytesTransferred() > m_listingLimits.bytes ? "bytes" : nullptr;
}

// Ends a listing that grew past its bounds: the data connection is closed, the server's final
// reply read (so that the session stays usable), and the listing fails.
bool FtpSession::stopListing(DataChannel& channel, const std::string& why) {
    channel.close();
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    return fail(FtpErrorKind::ListingTooLarge, why);
}

bool FtpSession::retrieve(std::string_view remotePath, int fd,
                          std::optional<std::uint64_t> knownSize,
                          std::atomic<std::uint64_t>* receivedSoFar) {
    std::uint64_t offset = 0;
    return retrieveFrom(remotePath, fd, offset, knownSize, receivedSoFar);
}

bool FtpSession::retrieveFrom(std::string_view remotePath, int fd, std::uint64_t& offset,
                              std::optional<std::uint64_t> knownSize,
                              std::atomic<std::uint64_t>* receivedSoFar) {
    if (receivedSoFar != nullptr) {
        receivedSoFar->store(offset, std::memory_order_relaxed);
    }
    std::optional<std::string> wire;
    if (!prepareTransfer(remotePath, wire)) {
        return false;
    }
    std::optional<std::uint64_t> size = knownSize;
    // A size fileStamp asked for just now is known, even when the server gave none.
    const bool stamped = m_conn.sizeAskedOf == *wire;
    m_conn.sizeAskedOf.reset();
    if (!knownSize && !stamped && !askSize(*wire, size)) {
        return false;
    }
    // A retry is safe only while nothing has been written to the file.
    const auto attempt = [&] {
        std::uint64_t received = 0;
        return retrieveOnce(*wire, fd, size, offset, receivedSoFar, received) ||
               (received == 0 && retryPassively() &&
                retrieveOnce(*wire, fd, size, offset, receivedSoFar, received));
    };
    if (attempt()) {
        return true;
    }
    // The server took REST and sent from elsewhere all the same: what the file holds now
    // is no copy of anything, and only a fetch from the start can be trusted.
    return m_conn.error.kind == FtpErrorKind::TransferTooLong && startOver(fd, offset) && attempt();
}

bool FtpSession::retrieveOnce(const std::string& wirePath, int fd,
                              std::optional<std::uint64_t> size, std::uint64_t& offset,
                              std::atomic<std::uint64_t>* receivedSoFar, std::uint64_t& received) {
    DataChannel channel;
    channel.expectedSize = size;
    channel.restartAt = offset;
    received = 0;
    if (!openData("RETR " + wirePath, channel)) {
        return false;
    }
    if (channel.restartAt != offset && !startOver(fd, offset)) {
        return false;
    }
    // Sizes are the whole file's, so the check counts the bytes that were there before.
    return receiveFile(channel, fd, offset, received, receivedSoFar) &&
           finishTransfer(channel, offset + received, true);
}

// The server refused to continue: the bytes kept so far go, and the whole file comes.
bool FtpSession::startOver(int fd, std::uint64_t& offset) {
    offset = 0;
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        return fatal(FtpErrorKind::LocalFile,
                     std::string("cannot empty the local file: ") + std::strerror(errno));
    }
    return true;
}

// Adds to the `filled` bytes in `buffer` what has already arrived, without waiting, so the
// file gets fewer and larger writes (a TLS read gives one record of 16 KB at a time). Stops
// at the first read that would wait; `ended` tells a read that found the end (0) or failed
// (-1, errno kept in `error`), for the caller to act on once the bytes are written.
std::size_t FtpSession::gatherMore(DataChannel& channel, char* buffer, std::size_t filled,
                                   ssize_t& ended, int& error) {
    constexpr std::size_t kGather = 256 * 1024;
    ended = 1;
    while (channel.tls && filled < kGather) {
        const ssize_t more = channel.end().receive(buffer + filled, kTransferBuffer - filled);
        if (more > 0) {
            filled += static_cast<std::size_t>(more);
            continue;
        }
        if (more < 0 && (errno == EAGAIN || errno == EINTR)) {
            break;
        }
        if (more == 0) {
            noteDataEnd(channel);
        }
        ended = more;
        error = errno;
        break;
    }
    return filled;
}

bool FtpSession::receiveFile(DataChannel& channel, int fd, std::uint64_t offset,
                             std::uint64_t& received, std::atomic<std::uint64_t>* receivedSoFar) {
    std::unique_ptr<char[]> buffer(new char[kTransferBuffer]);
    if (receivedSoFar != nullptr) {
        receivedSoFar->store(offset, std::memory_order_relaxed);
    }
    while (true) {
        const ssize_t n = receiveData(channel, buffer.get(), kTransferBuffer, "file data");
        if (n <= 0) {
            return n == 0;
        }
        ssize_t ended = 1;
        int error = 0;
        const std::size_t filled =
            gatherMore(channel, buffer.get(), static_cast<std::size_t>(n), ended, error);
        if (!writeAll(fd, buffer.get(), filled)) {
            return fatal(FtpErrorKind::LocalFile,
                         std::string("cannot write the local file: ") + std::strerror(errno));
        }
        received += static_cast<std::uint64_t>(filled);
        m_bytes.store(received, std::memory_order_relaxed);
        if (receivedSoFar != nullptr) {
            receivedSoFar->store(offset + received, std::memory_order_relaxed);
        }
        if (ended == 0) {
            return true;
        }
        if (ended < 0) {
            dataBroke(channel, error);
            return false;
        }
    }
}

bool FtpSession::sendFileData(DataChannel& channel, int fd, std::uint64_t& sent) {
    FileSender sender(fd);
    while (true) {
        const ssize_t n = sender.step(channel.end());
        if (n > 0) {
            sent += static_cast<std::uint64_t>(n);
            m_bytes.store(sent, std::memory_order_relaxed);
        } else if (n == 0) {
            return true;  // the end of the local file
        } else if (errno == EINTR) {
            continue;
        } else if (sender.localFailure()) {
            return fatal(FtpErrorKind::LocalFile,
                         std::string("cannot read the local file: ") + std::strerror(errno));
        } else if (errno == EAGAIN) {
            if (!waitOnData(channel, channel.end().waitEvents(POLLOUT), "the data connection")) {
                return false;
            }
        } else {
            return dataBroke(channel, errno);
        }
    }
}

bool FtpSession::store(int fd, std::string_view remotePath) {
    std::optional<std::string> wire;
    if (!prepareTransfer(remotePath, wire)) {
        return false;
    }
    // A retry sends the file again from where this attempt started.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    return storeOnce(fd, *wire) || (start >= 0 && retryPassively() &&
                                    ::lseek(fd, start, SEEK_SET) == start && storeOnce(fd, *wire));
}

bool FtpSession::storeOnce(int fd, const std::string& wirePath) {
    DataChannel channel;
    std::uint64_t sent = 0;
    m_bytes.store(0);
    if (!openData("STOR " + wirePath, channel) || !sendFileData(channel, fd, sent)) {
        return false;
    }
    // Closing our side tells the server the file is complete.
    if (!closeDataTls(channel)) {
        return false;
    }
    ::shutdown(channel.socket.get(), SHUT_WR);
    drainData(channel);
    return finishTransfer(channel, sent, false);
}

}  // namespace lumaro::ftp_session
