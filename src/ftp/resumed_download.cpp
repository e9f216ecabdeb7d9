#include "ftp/resumed_download.h"

#include <cstdio>
#include <optional>

#include "ftp/download_temp_file.h"

namespace lumaro::ftp {
namespace {

// FNV-1a, 64 bits: a name, not a secret; what it keeps apart is told by its inputs.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string_view fileNameOf(std::string_view path) {
    const auto separator = path.find_last_of('/');
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string resumeKey(std::string_view origin, std::string_view remotePath,
                      std::string_view localName, const ftp_session::FileStamp& stamp) {
    const std::string size = stamp.size ? std::to_string(*stamp.size) : std::string("-");
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Each part ends with a NUL, which none of them holds: no two lists of parts run together.
    for (const std::string_view part : {origin, remotePath, localName, std::string_view(size),
                                        std::string_view(stamp.modified)}) {
        hash = fnv1a(part, hash);
        hash = fnv1a(std::string_view("\0", 1), hash);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

namespace {

// Whether a partial file of a remote file of `stamp` could ever be continued: only while the
// stamp tells one version from the next. A size alone does not (a file replaced by another of
// the same size would be continued half old, half new); a size and a modification time do.
bool identifiesVersion(const ftp_session::FileStamp& stamp) {
    return stamp.size && !stamp.modified.empty();
}

// The temporary file for a remote file of `stamp`: resumable when the stamp tells its version.
void openTemp(std::optional<DownloadTempFile>& temp, const DownloadRequest& request,
              const ftp_session::FileStamp& stamp) {
    if (identifiesVersion(stamp)) {
        temp.emplace(request.localPath, resumeKey(request.origin, request.remoteKey,
                                                  fileNameOf(request.localPath), stamp));
    } else {
        temp.emplace(request.localPath);
    }
}

// No partial file to continue: the stamp comes with the file, and names the partial file
// that a download cut short leaves.
bool downloadFresh(ftp_session::RemoteSession& session, const DownloadRequest& request,
                   DownloadOutcome& outcome) {
    std::optional<DownloadTempFile> temp;
    const auto open = [&](const ftp_session::FileStamp& stamp) {
        openTemp(temp, request, stamp);
        // Bytes another download left meanwhile are not continued here: the file starts over.
        if (!temp->isOpen() || (temp->keptBytes() > 0 && !temp->discardKept())) {
            outcome.localError = temp->error();
            return -1;
        }
        return temp->fd();
    };
    if (!session.retrieveWithStamp(request.remotePath, open, request.received)) {
        return false;  // a resumable file keeps what came; a one-off file goes
    }
    if (!temp->commit()) {
        outcome.localError = temp->error();
        return false;
    }
    return true;
}

}  // namespace

bool downloadResuming(ftp_session::RemoteSession& session, const DownloadRequest& request,
                      DownloadOutcome& outcome) {
    outcome = {};
    if (!mayHoldPartialDownload(request.localPath)) {
        return downloadFresh(session, request, outcome);
    }
    ftp_session::FileStamp stamp;
    if (!session.fileStamp(request.remotePath, stamp)) {
        return false;
    }
    // Without a size and a time nothing tells whether kept bytes still belong to the file:
    // the download goes to a one-off file, from the start.
    std::optional<DownloadTempFile> temp;
    openTemp(temp, request, stamp);
    if (!temp->isOpen()) {
        outcome.localError = temp->error();
        return false;
    }
    std::uint64_t offset = temp->keptBytes();
    if (stamp.size && offset > *stamp.size && !temp->discardKept()) {
        outcome.localError = temp->error();
        return false;
    }
    offset = temp->keptBytes();
    bool ok;
    if (stamp.size && offset == *stamp.size && offset > 0) {
        // Every byte came before the download was cut off, just before its rename.
        if (request.received != nullptr) {
            request.received->store(offset, std::memory_order_relaxed);
        }
        ok = true;
    } else {
        ok = session.retrieveFrom(request.remotePath, temp->fd(), offset, stamp.size,
                                  request.received);
    }
    outcome.continuedFrom = offset;
    if (!ok) {
        return false;  // a resumable file keeps what came; a one-off file goes
    }
    if (!temp->commit()) {
        outcome.localError = temp->error();
        return false;
    }
    return true;
}

}  // namespace lumaro::ftp
