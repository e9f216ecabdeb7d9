// SftpSession::list: OPENDIR, READDIRs in flight until the end, the links' targets.

#include "platform/sftp_session/sftp_session.h"

#include <deque>

namespace lumaro::sftp_session {

using ftp_session::FtpErrorKind;
using ftp_session::RemoteEntry;

bool SftpSession::list(std::string_view directory, std::vector<RemoteEntry>& entries,
                       ftp_session::ListCommand) {
    m_unreadableListLine.reset();
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire =
        directory.empty() ? std::optional(m_state.directory) : pathOnWire(directory);
    if (!wire) {
        return false;
    }
    const std::size_t before = entries.size();
    if (!listOnce(*wire, entries)) {
        entries.resize(before);
        return false;
    }
    // Read as a whole: the other names of the listing settle names of two readings.
    m_names.readListing(*wire, entries, before);
    return true;
}

bool SftpSession::listOnce(const std::string& wireDirectory, std::vector<RemoteEntry>& entries) {
    m_bytes.store(0);  // each listing is held to the bounds on its own
    m_wire.takeBytesRead();
    SftpReply reply;
    if (!await(request(packet::kOpendir, wireDirectory), reply)) {
        return false;
    }
    const std::optional<std::string> handle = handleOf(reply);
    if (!handle) {
        return false;
    }
    const std::size_t before = entries.size();
    std::vector<std::size_t> links;
    std::deque<std::uint32_t> inFlight;
    bool ended = false;
    bool ok = true;
    while (ok && !(ended && inFlight.empty())) {
        while (!ended && inFlight.size() < kReaddirsInFlight) {
            inFlight.push_back(request(packet::kReaddir, *handle));
        }
        const std::uint32_t id = inFlight.front();
        inFlight.pop_front();
        if (!await(id, reply)) {
            return false;
        }
        if (ended) {
            continue;  // an answer after the end: nothing more to read
        }
        if (reply.type == packet::kStatus && PacketReader(reply.body).u32() == status::kEof) {
            ended = true;
            continue;
        }
        ok =
            reply.type == packet::kName ? readNames(reply, entries, before, links) : refused(reply);
    }
    for (std::uint32_t id : inFlight) {
        m_wire.forget(id);
    }
    closeHandle(*handle);
    if (!ok) {
        return false;
    }
    return followLinks(wireDirectory, entries, links) || (entries.resize(before), false);
}

// One NAME reply's entries; "." and ".." and names no path may hold are left out. Past the
// listing limits the listing fails.
bool SftpSession::readNames(const SftpReply& reply, std::vector<RemoteEntry>& entries,
                            std::size_t before, std::vector<std::size_t>& links) {
    m_bytes.fetch_add(m_wire.takeBytesRead(), std::memory_order_relaxed);
    PacketReader reader(reply.body);
    const std::uint32_t count = reader.u32();
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        const std::string_view name = reader.string();
        reader.string();  // the "ls -l" line, for people
        const FileAttributes attributes = reader.attributes();
        if (!reader.ok() || !ftp_session::isSafeEntryName(name)) {
            continue;
        }
        RemoteEntry entry;
        entry.name = std::string(name);
        entry.size = attributes.size.value_or(0);
        entry.isDirectory = attributes.isDirectory();
        entry.isLink = attributes.isLink();
        if (entry.isLink) {
            links.push_back(entries.size());
        }
        entries.push_back(std::move(entry));
    }
    if (!reader.ok()) {
        return fail(FtpErrorKind::ReplyMalformed, "a malformed NAME reply");
    }
    if (entries.size() - before > m_listingLimits.entries ||
        m_bytes.load(std::memory_order_relaxed) > m_listingLimits.bytes) {
        return fail(FtpErrorKind::ListingTooLarge, "the listing is larger than allowed");
    }
    return true;
}

// A link lists as what it points at (a directory, or a file of its size), still marked as a
// link; one that leads nowhere stays a link to nothing. Their STATs go out together.
bool SftpSession::followLinks(const std::string& wireDirectory, std::vector<RemoteEntry>& entries,
                              const std::vector<std::size_t>& links) {
    const std::string prefix = wireDirectory.back() == '/' ? wireDirectory : wireDirectory + "/";
    std::deque<std::pair<std::uint32_t, std::size_t>> inFlight;
    std::size_t next = 0;
    while (next < links.size() || !inFlight.empty()) {
        while (next < links.size() && inFlight.size() < kRequestsInFlight) {
            const std::size_t index = links[next++];
            inFlight.emplace_back(request(packet::kStat, prefix + entries[index].name), index);
        }
        SftpReply reply;
        if (!await(inFlight.front().first, reply)) {
            return false;
        }
        RemoteEntry& entry = entries[inFlight.front().second];
        inFlight.pop_front();
        if (reply.type == packet::kAttrs) {
            const FileAttributes target = PacketReader(reply.body).attributes();
            entry.isDirectory = target.isDirectory();
            entry.size = entry.isDirectory ? 0 : target.size.value_or(entry.size);
        }
    }
    return true;
}

}  // namespace lumaro::sftp_session
