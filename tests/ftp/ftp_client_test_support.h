#pragma once
// Helpers for the FtpClient tests: the temporary download files left in a directory, and the
// TCP connections this test process holds to a server, which a test can also cut as a
// broken network would.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumaro::ftp::test_support {

// Names in `dir` of temporary download files (download_temp_path.h) with their unique ending.
std::vector<std::string> tempFilesIn(const std::filesystem::path& dir);

// Descriptors of this process's TCP connections to 127.0.0.1:port.
std::vector<int> connectionsTo(std::uint16_t port);

// Shuts every such connection down both ways, so the next use of it fails as on a connection
// the network lost, and the server sees it end. The descriptors stay with their owners.
int cutConnectionsTo(std::uint16_t port);

// A TCP connection to 127.0.0.1:port that sends nothing, closed when the object goes away.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace lumaro::ftp::test_support
