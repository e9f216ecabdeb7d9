// Names as long as a file name may be: the temporary file of a download fits beside the final
// file whatever the final name's length, and stays a name of its own.

#include <gtest/gtest.h>

#include <filesystem>

#include "ftp/download_temp_path.h"
#include "ftp/ftp_client.h"
#include "ftp/ftp_client_test_support.h"
#include "platform/text/encoding.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// `count` copies of a three-byte UTF-8 character ("文" is E6 96 87).
std::string chineseName(std::size_t count, const std::string& ending = "") {
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        name += "\xE6\x96\x87";
    }
    return name + ending;
}

bool isWholeUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

TEST(DownloadTempPathLength, FitsAFileNameWhateverTheFinalName) {
    const std::string unique = "4711-12-9f3a0c21";
    struct Case {
        const char* what;
        std::string name;
        bool keptWhole;
    };
    const Case cases[] = {
        {"short", "a.txt", true},
        {"75 characters, 225 bytes: still fits with the ending", chineseName(75), true},
        {"76 characters, 228 bytes", chineseName(76), false},
        {"85 characters, 255 bytes", chineseName(85), false},
        {"255 ASCII bytes", std::string(251, 'x') + ".bin", false},
        {"254 bytes ending in a character", std::string(251, 'x') + "\xE6\x96\x87", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string temp = downloadTempPath("/down/" + c.name, unique);
        const std::string name = nameOf(temp);
        EXPECT_EQ(temp.substr(0, 6), "/down/");
        EXPECT_LE(name.size(), kMaxFileNameBytes);
        // The unique ending is always whole, so two downloads never share a name.
        const std::string ending = ".lumaro-part-" + unique;
        ASSERT_GT(name.size(), ending.size());
        EXPECT_EQ(name.substr(name.size() - ending.size()), ending);
        const std::string kept = name.substr(0, name.size() - ending.size());
        EXPECT_EQ(kept == c.name, c.keptWhole);
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0) << "the start of the final name";
        // Never cut inside a character: the kept part is valid UTF-8.
        EXPECT_TRUE(isWholeUtf8(kept));
    }
    EXPECT_NE(downloadTempPath("/d/" + chineseName(85), "1"),
              downloadTempPath("/d/" + chineseName(85), "2"));
}

// A 255-byte Chinese name (85 characters) downloaded from a real server, over an existing
// local file of that name and to a new one.
TEST(LongNameDownload, NameOf255BytesDownloadsFromARealServer) {
    TempDir root("lumaro-ftp-root");
    TempDir work("lumaro-ftp-work");
    std::string error;
    const auto server = test::FtpServerProcess::startPyftpdlib(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    FtpClient client;
    client.setPassive(true);
    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), server->port()));

    for (const std::size_t bytes : {228u, 255u}) {
        SCOPED_TRACE(bytes);
        const std::string name = chineseName(bytes / 3);
        ASSERT_EQ(name.size(), bytes);
        const std::string content = test::patternBytes(70000 + bytes, 7);
        ASSERT_TRUE(test::writeFile(root.path() / name, content));
        const std::string local = text::fromUtf8((work.path() / name).string());

        ASSERT_TRUE(client.downloadFile(text::fromUtf8("/" + name), local))
            << client.lastError().message;
        EXPECT_EQ(test::readFile(work.path() / name), content);

        ASSERT_TRUE(test::writeFile(work.path() / name, "older"));
        ASSERT_TRUE(client.downloadFile(text::fromUtf8("/" + name), local))
            << client.lastError().message;
        EXPECT_EQ(test::readFile(work.path() / name), content);
        EXPECT_EQ(test_support::tempFilesIn(work.path()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace lumaro::ftp
