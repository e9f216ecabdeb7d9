#pragma once
// One download on one connection into a temporary file beside the final one
// (download_temp_file.h), continuing what an earlier download of the same remote file left
// there. The remote file's stamp (size and modification time) is asked first, or together
// with the file when no partial file of it is there to continue; it names the resumable
// temporary file, so bytes kept from another version of the file are never
// continued: a changed file finds no partial file of its own and starts over. A server
// that tells no modification time gives no way to see a change, and nothing of its files
// is continued. A server that refuses to continue (REST) sends the whole file instead,
// written from the start; one that takes REST and sends more than the file holds has the
// partial file emptied and the file fetched again from the start.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ftp_session/file_stamp.h"
#include "platform/ftp_session/remote_session.h"

namespace lumaro::ftp {

// The key of a resumable temporary file: 16 hex digits that change with any of the server
// (`origin`: host, port and user), the remote path, the local file name and the stamp. Pure.
std::string resumeKey(std::string_view origin, std::string_view remotePath,
                      std::string_view localName, const ftp_session::FileStamp& stamp);

struct DownloadRequest {
    std::string remotePath;                          // as the connection takes it
    std::string remoteKey;                           // the remote file's absolute path, for the key
    std::string origin;                              // the server and account, for the key
    std::string localPath;                           // the final file, a file-system path
    std::atomic<std::uint64_t>* received = nullptr;  // bytes in the file so far, when given
};

struct DownloadOutcome {
    std::uint64_t continuedFrom = 0;  // the byte the download continued from; 0 from the start
    std::string localError;  // why the local file failed, when it did (the session's error else)
};

// Downloads onto request.localPath. False when the download failed: on the session's side
// (its lastError()) or the local side (outcome.localError).
bool downloadResuming(ftp_session::RemoteSession& session, const DownloadRequest& request,
                      DownloadOutcome& outcome);

}  // namespace lumaro::ftp
