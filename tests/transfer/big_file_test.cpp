// A file of more than 4 GiB (sparse on the local disk) goes up through 上传钮 and comes back
// through "另存为(&L)" whole, with its true size in the status texts and the progress poll.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/status_parts.h"
#include "platform/filesystem/native_path.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 16;  // 4 GiB and 16 bytes

// Marks a sparse file at its start, across the 4 GiB line and at its end, so a transfer that
// loses or wraps anything past 32 bits shows.
void markFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::pair<std::uint64_t, std::string> marks[] = {
        {0, "start"}, {(std::uint64_t{1} << 32) - 3, "across"}, {kSize - 3, "end"}};
    for (const auto& [offset, text] : marks) {
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(text.size()));
    }
    ::close(fd);
}

TEST(BigFile, MoreThanFourGiBGoesUpAndComesBackWhole) {
    SystemFixture f;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Vsftpd, error)) << error;
    f.storeConnectionString();
    const fs::path local = f.localFolder() / "here";
    const fs::path back = f.localFolder() / "back";
    fs::create_directories(local);
    fs::create_directories(back);
    makeFile(local / "big.bin", kSize, true);
    markFile(local / "big.bin");
    f.openWindow();
    f.user().showLocalFolder(local);
    connectToServer(f);

    ASSERT_TRUE(selectOnly(f.ui().上传文件框, {"big.bin"}));
    f.ui().上传钮.userClick();
    f.waitForWorkers();
    ASSERT_EQ(fs::file_size(onServer(f, "big.bin")), kSize);
    EXPECT_TRUE(sameBytes(local / "big.bin", onServer(f, "big.bin")));
    EXPECT_TRUE(contains(f.user().statusHistory(app::kOperationPart),
                         "正在上传：big.bin    大小：4194304.016Kb"));
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：1  失败数：0");

    SystemFixture::choose(f.named().菜单项_刷新远程);
    ASSERT_EQ(f.remoteSizes(), Texts{"4194304.016"});
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"big.bin"}));
    f.dialogs().queueFolder(filesystem::fromNativeName(back.string()));
    f.user().choose(f.named().菜单项_另存为);

    ASSERT_EQ(fs::file_size(back / "big.bin"), kSize);
    EXPECT_TRUE(sameBytes(onServer(f, "big.bin"), back / "big.bin"));
    EXPECT_TRUE(contains(f.user().statusHistory(app::kOperationPart),
                         "正在下载：big.bin  大小：4194304.016KB"));
    EXPECT_NEAR(f.process().progress.downloadExpectedBytes(), 4294967312.0, 1.0);
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：1   失败个数：0");
    EXPECT_EQ(f.ui().进度条1.position(), 0);
    EXPECT_EQ(f.ui().时钟1.period(), 0);
}

}  // namespace
}  // namespace lumaro::test
