// The demo that scripts/run shows: the generated samples are real files of their kinds, the
// settings file is pointed at the demo server in GB18030 without touching a real server, and
// the demo server serves the tree with its Chinese names and a file larger than 4 GiB.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/ftp_session/ftp_session.h"
#include "platform/profile_file/profile_file.h"
#include "platform/text/encoding.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_fixture.h"

namespace lumaro::ui::qt {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// LUMARO_SOURCE_DIR is defined when the tests are built; the demo scripts are run from the source
// tree, not from a copy.
const std::string kDemo = std::string(LUMARO_SOURCE_DIR) + "/demo";

// Runs a shell command; arguments are quoted here and must not hold a double quote.
int run(const std::string& command) {
    // std::system reports 0 when the command ran and exited with status 0, which is the success
    // every call site checks for.
    return std::system(command.c_str());
}

std::string quoted(const std::string& s) {
    // Only wraps the text in double quotes, with no escaping; that is why arguments must not hold
    // a double quote.
    return "\"" + s + "\"";
}

// A path of the system (GB18030) as the file system names it (UTF-8).
fs::path onDisk(const fs::path& dir, const std::string& gbName) {
    // The GB18030 name is converted to UTF-8 before it is joined to the directory.
    return dir / text::toUtf8(gbName);
}

struct Picture {
    const char* name;  // GB18030, below the tree
    const char* format;
    QPoint at;
    QColor colour;
};

// The largest difference over the three channels: (250, 180, 90) against (248, 181, 92) gives 2.
int colourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

TEST(DemoSamples, PicturesAreRealPicturesOfTheirKinds) {
    ensureApplication();
    TempDir dir("lumaro-demo-samples");
    const fs::path tree = dir.path() / "tree";
    const fs::path local = dir.path() / "local";
    // samples.py writes the remote tree in one run and the local folder in another; both must exit
    // with 0.
    ASSERT_EQ(run("/usr/bin/python3 " + quoted(kDemo + "/samples.py") + " remote " +
                  quoted(tree.string())),
              0);
    ASSERT_EQ(run("/usr/bin/python3 " + quoted(kDemo + "/samples.py") + " local " +
                  quoted(local.string())),
              0);
    // A colour from each picture's pattern; JPEG keeps colours only within rounding.
    const Picture pictures[] = {
        {"图片/风景.jpg", "jpeg", {4, 4}, QColor(250, 180, 90)},
        {"图片/风景.jpg", "jpeg", {4, 28}, QColor(50, 110, 200)},
        {"图片/标志.png", "png", {12, 12}, QColor(250, 210, 60)},
        {"图片/动画.gif", "gif", {2, 2}, QColor(200, 30, 40)},
        {"图片/动画.gif", "gif", {12, 12}, QColor(250, 210, 60)},
        {"图片/截图.bmp", "bmp", {28, 2}, QColor(50, 90, 210)},
        {"图片/截图.bmp", "bmp", {2, 28}, QColor(220, 50, 50)},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        QImageReader reader(QString::fromStdString(onDisk(tree, p.name).string()));
        EXPECT_EQ(reader.format().toStdString(), p.format);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // Every sample picture is 32 by 32, so each sampled point lies inside the image.
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_LE(colourDistance(image.pixelColor(p.at), p.colour), 3);
    }
    // The local pictures are only checked to load.
    for (const char* name : {"照片.jpg", "图表.png"}) {
        EXPECT_FALSE(QImage(QString::fromStdString(onDisk(local, name).string())).isNull()) << name;
    }
}

TEST(DemoSamples, OtherFilesCarryTheirFormatsHeaders) {
    TempDir dir("lumaro-demo-samples");
    ASSERT_EQ(
        run("/usr/bin/python3 " + quoted(kDemo + "/samples.py") + " remote " + quoted(dir.str())),
        0);
    const std::string db = readFile(onDisk(dir.path(), "数据/通讯录.db"));
    const std::string rar = readFile(onDisk(dir.path(), "软件/工具包.rar"));
    const std::string dll = readFile(onDisk(dir.path(), "软件/插件.dll"));
    // The length argument keeps the trailing NUL of the SQLite header and the NUL bytes of the RAR
    // and PE signatures, which a plain literal would cut off.
    EXPECT_EQ(db.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(rar.substr(0, 8), std::string("Rar!\x1a\x07\x01\x00", 8));
    // The name of the stored file appears in the archive as UTF-8 bytes.
    EXPECT_NE(rar.find(text::toUtf8("说明.txt")), std::string::npos) << "the stored file's name";
    // At least 0x60 bytes, so that every offset read below, up to 0x57, lies inside the file.
    ASSERT_GE(dll.size(), 0x60u);
    EXPECT_EQ(dll.substr(0, 2), "MZ");
    // The PE signature is expected right at offset 0x40. It is 4 bytes, followed by the 20-byte
    // COFF header, whose Characteristics field sits at 0x56 and 0x57; the DLL flag 0x2000 is bit
    // 0x20 of the byte at 0x57.
    EXPECT_EQ(dll.substr(0x40, 4), std::string("PE\0\0", 4));
    const auto characteristics = static_cast<unsigned char>(dll[0x57]);
    EXPECT_NE(characteristics & 0x20, 0) << "marked as a DLL";
}

// --- the settings file

struct SettingsCase {
    const char* what;
    std::optional<std::string> before;  // GB18030 bytes; nullopt: no file
    std::string after;                  // "" : the file is unchanged
};

// The three keys in the order settings.py writes them, each line ended with eol, so that both CRLF
// and LF files can be compared.
std::string demoKeys(const std::string& local, const char* eol) {
    return std::string("IP信息=演示服务器|127.0.0.1|4321|demo|demo") + eol + "自动连接=真" + eol +
           "本地目录=" + local + eol;
}

TEST(DemoSettings, PointsTheSettingsAtTheDemoServerOnly) {
    TempDir dir("lumaro-demo-settings");
    // local is GB18030, like the other literals here: the UTF-8 temp path is converted and then
    // joined with the Chinese folder name.
    const std::string local = text::fromUtf8(dir.str()) + "/本地示例";
    const SettingsCase cases[] = {
        {"no file yet", std::nullopt, "[shuji]\r\n" + demoKeys(local, "\r\n")},
        {"the demo server on an old port",
         "[shuji]\r\n本地目录=/home/li\r\nIP信息=演示服务器|127.0.0.1|2000|demo|demo\r\n"
         "自动连接=假\r\n",
         "[shuji]\r\n本地目录=/home/li\r\nIP信息=演示服务器|127.0.0.1|4321|demo|demo\r\n"
         "自动连接=假\r\n"},
        {"a real server", "[shuji]\r\nIP信息=公司服务器|ftp.example.com|21|li|secret\r\n", ""},
        {"the demo's name on another host",
         "[shuji]\r\nIP信息=演示服务器|192.0.2.7|2000|demo|demo\r\n", ""},
        {"the demo server on its port", "[shuji]\r\nIP信息=演示服务器|127.0.0.1|4321|a|b\r\n", ""},
        {"no server yet", "[shuji]\n服务器目录=/网站\n\n[其他]\nx=1\n",
         "[shuji]\n服务器目录=/网站\n" + demoKeys(local, "\n") + "\n[其他]\nx=1\n"},
        {"no section yet", "[其他]\r\nx=1",
         "[其他]\r\nx=1\r\n[shuji]\r\n" + demoKeys(local, "\r\n")},
    };
    const fs::path ini = dir.path() / "wangluo.ini";
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first, so a case with no file really starts with none.
        fs::remove(ini);
        if (c.before) {
            ASSERT_TRUE(writeFile(ini, *c.before));
        }
        // The server name and the local folder are converted to UTF-8 for the command line; the
        // script's stdout is discarded.
        const std::string command = "/usr/bin/python3 " + quoted(kDemo + "/settings.py") + " " +
                                    quoted(ini.string()) + " " + text::toUtf8("演示服务器") +
                                    " 127.0.0.1 4321 demo demo " + quoted(text::toUtf8(local)) +
                                    " >/dev/null";
        ASSERT_EQ(run(command), 0);
        // For the case with no file, after is never empty, so before is only dereferenced when a
        // file was written.
        EXPECT_EQ(readFile(ini), c.after.empty() ? *c.before : c.after);
    }
    // What Lumaro itself reads from a file written from scratch.
    fs::remove(ini);
    ASSERT_EQ(run("/usr/bin/python3 " + quoted(kDemo + "/settings.py") + " " +
                  quoted(ini.string()) + " " + text::toUtf8("演示服务器") +
                  " 127.0.0.1 4321 demo demo " + quoted(text::toUtf8(local)) + " >/dev/null"),
              0);
    // readProfileString is given the path as GB18030, the encoding the rest of this file uses for
    // names.
    const std::string path = text::fromUtf8(ini.string());
    EXPECT_EQ(platform::readProfileString(path, "shuji", "IP信息", ""),
              "演示服务器|127.0.0.1|4321|demo|demo");
    EXPECT_EQ(platform::readProfileString(path, "shuji", "自动连接", ""), "真");
    EXPECT_EQ(platform::readProfileString(path, "shuji", "本地目录", ""), local);
}

// --- the server

// The demo server of scripts/run on a free port, stopped when the object goes away.
class DemoServer {
public:
    // The shell starts serve.py in the background, sends its stdout to the port file and prints
    // the background pid; the constructor reads that pid and then polls the port file every 100
    // ms, up to 300 times, until it holds a nonzero number. If popen fails or no pid is read,
    // m_port stays 0 and the test's port check fails.
    explicit DemoServer(const fs::path& tree, const fs::path& work) {
        const fs::path portFile = work / "port";
        FILE* shell = popen(("/usr/bin/python3 " + quoted(kDemo + "/serve.py") + " " +
                             quoted(tree.string()) + " demo demo >" + quoted(portFile.string()) +
                             " 2>" + quoted((work / "server.log").string()) + " & echo $!")
                                .c_str(),
                            "r");
        if (shell == nullptr) {
            return;
        }
        if (std::fscanf(shell, "%d", &m_pid) != 1) {
            m_pid = -1;
        }
        pclose(shell);
        // Generous bound for a slow machine; the port appears within a second normally.
        for (int i = 0; i < 300 && m_port == 0 && m_pid > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // An empty or partly written port file gives 0 from atoi, so polling goes on.
            m_port = std::atoi(readFile(portFile).c_str());
        }
    }
    ~DemoServer() {
        // SIGTERM is only sent when a pid was read.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
        }
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(m_port); }

private:
    int m_pid = -1;
    int m_port = 0;
};

// Directories get a trailing "/" and the names are sorted, so listings compare without regard to
// server order.
std::vector<std::string> namesOf(const std::vector<ftp_session::RemoteEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name + (e.isDirectory ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Relative paths of every entry, directories included, sorted so that two snapshots of demo/
// compare equal when nothing was added.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        files.push_back(fs::relative(e.path(), root).string());
    }
    return sorted(files);
}

TEST(DemoServerTest, ServesTheTreeWithChineseNamesAndAFileOver4GiB) {
    TempDir dir("lumaro-demo-server");
    const fs::path tree = dir.path() / "tree";
    const fs::path local = dir.path() / "local";
    // A snapshot taken before prepare.sh runs, to show it writes nothing into demo/.
    const std::vector<std::string> repositoryBefore = filesUnder(kDemo);
    ASSERT_EQ(run(quoted(kDemo + "/prepare.sh") + " " + quoted(tree.string()) + " " +
                  quoted(local.string())),
              0);
    EXPECT_EQ(filesUnder(kDemo), repositoryBefore) << "nothing is written into demo/";
    EXPECT_TRUE(fs::exists(onDisk(local, "照片.jpg")));
    EXPECT_TRUE(fs::exists(onDisk(local, "项目计划/原型/主页.html")));

    DemoServer server(tree, dir.path());
    ASSERT_NE(server.port(), 0) << readFile(dir.path() / "server.log");
    ftp_session::FtpSession session;
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "demo", "demo"))
        << session.lastError().message;
    // The demo server is expected to offer UTF-8 names, which the Chinese names below depend on.
    EXPECT_TRUE(session.utf8Names());

    std::vector<ftp_session::RemoteEntry> top;
    ASSERT_TRUE(session.list("/", top));
    EXPECT_EQ(namesOf(top), sorted({"欢迎使用.txt", "服务器设置.ini", "网站/", "资料/", "图片/",
                                    "软件/", "数据/", "大文件/"}));

    std::vector<ftp_session::RemoteEntry> nested;
    ASSERT_TRUE(session.list("/资料/2024年度/第四季度", nested));
    EXPECT_EQ(namesOf(nested), std::vector<std::string>{"销售报表.txt"});

    std::vector<ftp_session::RemoteEntry> big;
    ASSERT_TRUE(session.list("/大文件", big));
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].name, "系统镜像.iso");
    // 5 << 30 is 5 GiB, 5368709120 bytes, beyond the 4294967296 of 4 GiB, so the size cannot fit
    // in 32 bits.
    EXPECT_EQ(big[0].size, 5ull << 30);

    // The expected set spans all four folders, so the test relies on each list call adding to
    // kinds rather than replacing it.
    std::vector<ftp_session::RemoteEntry> kinds;
    ASSERT_TRUE(session.list("/网站", kinds));
    ASSERT_TRUE(session.list("/图片", kinds));
    ASSERT_TRUE(session.list("/软件", kinds));
    ASSERT_TRUE(session.list("/数据", kinds));
    std::set<std::string> extensions;
    for (const auto& e : kinds) {
        // A name with no dot makes rfind return npos, and npos + 1 wraps to 0, so the whole name
        // is taken as its extension.
        extensions.insert(e.name.substr(e.name.rfind('.') + 1));
    }
    EXPECT_EQ(extensions, (std::set<std::string>{"html", "htm", "asp", "jpg", "png", "gif", "bmp",
                                                 "dll", "rar", "db"}));
    session.close();
}

}  // namespace
}  // namespace lumaro::ui::qt
