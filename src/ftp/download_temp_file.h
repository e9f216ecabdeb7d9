#pragma once
// The temporary file of one download (see download_temp_path.h), created exclusively under a
// name no other download uses. It never opens an existing file and never follows a link
// planted at its name, so nothing else is written through it. Used by one thread; the files
// of all downloads under way are known to removeUnfinishedDownloads().

#include <string>

namespace lumaro::ftp {

// Removes the temporary file of every download under way. For the end of the process, which
// does not wait for the threads still downloading: their files would otherwise stay. A
// download whose file was removed fails at its commit, so its final file is either whole or
// untouched.
void removeUnfinishedDownloads();

class DownloadTempFile {
public:
    // Creates the file beside `finalPath`, a file-system (UTF-8) path. Check isOpen().
    explicit DownloadTempFile(std::string finalPath);
    // Removes the file unless commit() moved it onto the final path.
    ~DownloadTempFile();
    DownloadTempFile(const DownloadTempFile&) = delete;
    DownloadTempFile& operator=(const DownloadTempFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // Why the file could not be created or committed.
    const std::string& error() const { return m_error; }

    // Closes the file and renames it onto the final path, replacing a file there. False (with
    // error()) when either step fails; the file is removed then.
    bool commit();

private:
    std::string m_finalPath;
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
    bool m_created = false;  // the file at m_path is ours to remove
    bool m_committed = false;
};

}  // namespace lumaro::ftp
