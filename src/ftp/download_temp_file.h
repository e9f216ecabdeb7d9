#pragma once
// The temporary file of one download (see download_temp_path.h). Never follows a link planted
// at its name, so nothing else is written through it. Used by one thread.
//
// Two kinds. A one-off file is created exclusively under a name no other download uses; it
// goes when the download fails, and at the end of the process (removeUnfinishedDownloads).
// A resumable file is named after the remote file's identity (its server, path, size and
// modification time, in one key), so a later download of the same remote file into the same
// place finds it and continues it; it stays when the download stops early. The key is in
// the name because the name is the one record that survives a kill together with the bytes,
// on every file system (an extended attribute would need a file system that keeps them, a
// side file a second write that a kill can come between). Only one download at a time holds
// a resumable file: an exclusive lock (flock) is taken on it and held until the file is
// committed or closed, and a download that finds it locked falls back to a one-off file.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumaro::ftp {

// Removes the one-off temporary file of every download under way. For the end of the
// process, which does not wait for the threads still downloading: their files would
// otherwise stay. A download whose file was removed fails at its commit, so its final file
// is either whole or untouched. Resumable files stay for the next download to continue.
void removeUnfinishedDownloads();

// Removes the temporary download files in `directory` (a file-system path) last written
// before `now - maxAge` that no download holds: those of downloads given up long ago. Returns
// how many went. Only names of our own making count (isDownloadTempName); never follows
// links, never touches other files.
int removeAbandonedDownloads(const std::string& directory,
                             std::chrono::system_clock::time_point now, std::chrono::hours maxAge);

// False when no download of any version of the remote file has left bytes beside `finalPath`
// (a file-system path) to continue: the download then needs the remote file's stamp only to
// name its own partial file, not to choose one, and can ask it together with the file. True
// when there may be one, or the folder cannot be read.
bool mayHoldPartialDownload(const std::string& finalPath);

// How long a partial download is kept for a later download to continue.
inline constexpr std::chrono::hours kAbandonedDownloadAge{24 * 7};

class DownloadTempFile {
public:
    // Creates a one-off file beside `finalPath`, a file-system (UTF-8) path. Check isOpen().
    explicit DownloadTempFile(std::string finalPath);
    // Opens, or creates, the resumable file of `resumeKey` (ASCII letters and digits) beside
    // `finalPath`, placed at the end of the bytes an earlier download left in it. When another
    // download holds it, or it cannot be used, a one-off file is created instead.
    DownloadTempFile(std::string finalPath, std::string_view resumeKey);
    // Removes the file unless commit() moved it onto the final path; a resumable file that
    // holds bytes stays.
    ~DownloadTempFile();
    DownloadTempFile(const DownloadTempFile&) = delete;
    DownloadTempFile& operator=(const DownloadTempFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    bool resumable() const { return m_resumable; }
    // The bytes an earlier download left (0 for a new or one-off file); the file is placed
    // at their end.
    std::uint64_t keptBytes() const { return m_kept; }
    // Drops the kept bytes: the download starts over. False (with error()) when it cannot.
    bool discardKept();
    // Why the file could not be created or committed.
    const std::string& error() const { return m_error; }

    // Closes the file and renames it onto the final path, replacing a file there. False (with
    // error()) when either step fails; the file is removed then.
    bool commit();

private:
    void createOneOff();
    bool openResumable(std::string_view resumeKey);
    bool commitResumable();
    void removeOtherVersions(std::size_t keySize) const;

    std::string m_finalPath;
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
    bool m_created = false;  // the file at m_path is ours to remove
    bool m_committed = false;
    bool m_resumable = false;
    std::uint64_t m_kept = 0;
};

}  // namespace lumaro::ftp
