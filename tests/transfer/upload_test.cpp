// The upload engine through the whole system: the headless window, tracked workers and a real
// server (pyftpdlib, vsftpd, pure-ftpd and ProFTPD) on loopback, with real local folders.
// Every file that arrives is compared byte for byte with its source.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "app/status_parts.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

// Each test runs once per server kind listed at the end of the file. SetUp has already started
// that server and created `local`, so a test first builds its local files and only then calls
// open(), which lists the local pane. mine() and served() turn one relative path into the local
// file and into the file on the server's disk.
class Upload : public ServerTransferTest {
protected:
    // Selects the rows and presses 上传钮; waits for the run.
    void upload(const Texts& rows) {
        // selectOnly gives false when a row is not in the pane. A fatal assertion in a helper
        // leaves only the helper, so the click is skipped but the calling test goes on and fails
        // its later checks.
        ASSERT_TRUE(selectOnly(f.ui().上传文件框, rows)) << "rows missing in the local pane";
        f.ui().上传钮.userClick();
        // The click only starts the run on tracked workers. Without this wait, the checks below
        // would read the server's disk and the status bar before the run has finished.
        f.waitForWorkers();
    }
    // The server's file on the disk: vsftpd without UTF-8 keeps names in their GBK bytes.
    fs::path served(const std::string& relative) { return onServer(f, relative); }
    fs::path mine(const std::string& relative) { return local / native(relative); }
    // Both names are usually the same. They differ only where the server stores a name differently
    // from how it was sent, as pure-ftpd does with control bytes.
    void expectArrived(const std::string& localRelative, const std::string& remoteRelative) {
        EXPECT_TRUE(sameBytes(mine(localRelative), served(remoteRelative)))
            << localRelative << " → " << remoteRelative;
    }
    // The path as the program names it on the server. It is used for the directory box and for the
    // expected "创建目录" log lines.
    std::string remote(const std::string& relative) { return f.remotePath(relative); }
};

// Only folders that end up holding a file get a remote directory. "empty" and "empty/deeper" have
// no files, and ".cache" is a hidden folder that collectFiles does not enter. The hidden file
// ".hidden.txt" is still sent.
TEST_P(Upload, FolderGoesWithItsFilesAndOnlyTheDirectoriesThatHoldFiles) {
    fs::create_directories(mine("photos/2019"));
    fs::create_directories(mine("photos/empty/deeper"));
    fs::create_directories(mine("photos/.cache"));
    makeFile(mine("photos/a.jpg"), 3000);
    makeFile(mine("photos/.hidden.txt"), 10);
    makeFile(mine("photos/2019/b.jpg"), 70000);
    makeFile(mine("photos/.cache/no.bin"), 5);
    open();
    // Taken before the upload so that only the rows the upload adds are compared.
    const Texts before = f.remoteNames();

    upload({"photos"});

    // treeOf marks directories with a trailing "/". Neither "empty" nor ".cache" appears here.
    EXPECT_EQ(treeOf(served("photos")), (Texts{".hidden.txt", "2019/", "2019/b.jpg", "a.jpg"}));
    expectArrived("photos/a.jpg", "photos/a.jpg");
    expectArrived("photos/.hidden.txt", "photos/.hidden.txt");
    expectArrived("photos/2019/b.jpg", "photos/2019/b.jpg");
    // The new top folder is listed (icon 0); its files are not.
    Texts expectedRows = before;
    expectedRows.push_back("photos");
    EXPECT_EQ(f.remoteNames(), expectedRows);
    EXPECT_EQ(f.ui().远程文件框.iconIndex(f.ui().远程文件框.rowCount() - 1), 0);
    const Texts lines = f.user().logLines();
    // Success lines carry a closing "”" and no opening quote. This is the fixed text of
    // uploadSucceededLine.
    EXPECT_EQ(sorted(lines),
              sorted({".hidden.txt”    上传成功", "a.jpg”    上传成功", "b.jpg”    上传成功"}));
    // The order of a.jpg and .hidden.txt follows the file system, so only the last line is fixed:
    // the sub-folder's file comes after the folder's own files.
    EXPECT_EQ(lines.back(), "b.jpg”    上传成功");  // the folder's own files first
    EXPECT_EQ(f.status(app::kOperationPart), "上传完毕!");
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：3  失败数：0");
    EXPECT_EQ(f.ui().上传钮.caption(), "上传");
    EXPECT_TRUE(contains(f.user().statusHistory(app::kOperationPart), "文件上传中......"));
    // 70000 bytes / 1024 = 68.359375, which is shown with three decimals as 68.359Kb.
    EXPECT_TRUE(
        contains(f.user().statusHistory(app::kOperationPart), "正在上传：b.jpg    大小：68.359Kb"));
    // The running count is shown after each file. The history holds 2 on its way to the final
    // summary of 3.
    EXPECT_TRUE(contains(f.user().statusHistory(app::kCountsPart), "已上传文件：2个"));
}

TEST_P(Upload, FilesAndAnExistingFolderReplaceWhatTheServerHas) {
    fs::create_directories(served("photos"));
    // The old content is longer than the 5 new bytes. If a replaced file were not cut to its new
    // length, its leftover tail would make sameBytes fail.
    writeFile(served("photos/a.jpg"), "old content, longer than the new one");
    writeFile(served("x.txt"), "old");
    fs::create_directories(mine("photos/sub"));
    makeFile(mine("photos/a.jpg"), 5);
    makeFile(mine("photos/sub/c.jpg"), 6);
    makeFile(mine("x.txt"), 1536);
    makeFile(mine("新 文件.txt"), 2048);
    f.handToServer(served("photos"));
    f.handToServer(served("x.txt"));
    open();
    const Texts before = f.remoteNames();  // photos and x.txt

    upload({"photos", "x.txt", "新 文件.txt"});

    expectArrived("photos/a.jpg", "photos/a.jpg");
    expectArrived("photos/sub/c.jpg", "photos/sub/c.jpg");
    expectArrived("x.txt", "x.txt");
    expectArrived("新 文件.txt", "新 文件.txt");
    // No second row for what is listed; the new top-level file is added with its icon.
    Texts expectedRows = before;
    expectedRows.push_back("新 文件.txt");
    EXPECT_EQ(f.remoteNames(), expectedRows);
    EXPECT_EQ(f.ui().远程文件框.iconIndex(f.ui().远程文件框.rowCount() - 1),
              f.process().icons.iconIndexFor("新 文件.txt", true));
    // One line each for a.jpg, sub/c.jpg, x.txt and 新 文件.txt. Entering the existing photos folder
    // and creating sub log nothing.
    EXPECT_EQ(f.user().logLines().size(), 4u);  // no line for the existing folder
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：4  失败数：0");
}

// An uploaded file's row shows the size a fresh listing shows for it, never the empty cell of
// a folder; a file replaced shows its new size.
TEST_P(Upload, UploadedFilesShowTheSizeAFreshListingShows) {
    writeFile(served("x.txt"), "old");
    f.handToServer(served("x.txt"));
    makeFile(mine("x.txt"), 1536);
    makeFile(mine("新 文件.txt"), 1000);
    makeFile(mine("empty.txt"), 0);
    open();
    // The old x.txt holds 3 bytes: 3 / 1024 ≈ 0.0029, shown as 0.003.
    ASSERT_EQ(f.remoteSizes(), (Texts{"0.003"}));

    upload({"x.txt", "新 文件.txt", "empty.txt"});

    const auto sizesByName = [this] {
        std::map<std::string, std::string> sizes;
        const Texts names = f.remoteNames();
        const Texts texts = f.remoteSizes();
        for (std::size_t i = 0; i < names.size(); ++i) {
            sizes[names[i]] = texts[i];
        }
        return sizes;
    };
    const std::map<std::string, std::string> shown = sizesByName();
    // 1536 / 1024 = 1.5 and 1000 / 1024 ≈ 0.9766, shown as 0.977. An empty file shows "0", not the
    // empty cell of a folder.
    EXPECT_EQ(shown, (std::map<std::string, std::string>{
                         {"x.txt", "1.5"}, {"新 文件.txt", "0.977"}, {"empty.txt", "0"}}));
    // A refresh lists the server again. The rows added by the upload must already match what this
    // fresh listing shows.
    f.choose(f.named().菜单项_刷新远程);
    f.waitForWorkers();
    EXPECT_EQ(sizesByName(), shown);
}

TEST_P(Upload, FolderNamesThatMeanSomethingInPatternsKeepTheirLayout) {
    // The folder's name also occurs earlier in the local path and again inside it.
    local = f.localFolder() / "photos";
    const Texts folders = {"photos", "a+b", "(x)", "[y]", "v1.2", "中文 目录"};
    for (const std::string& name : folders) {
        fs::create_directories(mine(name + "/photos"));
        makeFile(mine(name + "/photos/in.txt"), 11);
        makeFile(mine(name + "/top.txt"), 12);
    }
    open();

    upload(folders);

    for (const std::string& name : folders) {
        EXPECT_EQ(treeOf(served(name)), (Texts{"photos/", "photos/in.txt", "top.txt"})) << name;
        expectArrived(name + "/photos/in.txt", name + "/photos/in.txt");
        expectArrived(name + "/top.txt", name + "/top.txt");
    }
    // Six folders with two files each give 12 uploads.
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：12  失败数：0");
}

TEST_P(Upload, BoxWithOrWithoutItsTrailingSlashGivesTheSamePaths) {
    fs::create_directories(served("box"));
    f.handToServer(served("box"));
    for (const char* name : {"one", "two"}) {
        fs::create_directories(mine(std::string(name) + "/in"));
        makeFile(mine(std::string(name) + "/in/f.txt"), 10);
    }
    open();
    // The same existing box is used twice: "one" is sent with the plain path, "two" with a
    // trailing slash. Both must land exactly one level below box.
    for (const std::string& box : {remote("box"), remote("box") + "/"}) {
        f.ui().FTP目录框.setText(box);
        upload({box.back() == '/' ? "two" : "one"});
    }
    EXPECT_EQ(treeOf(served("box")),
              (Texts{"one/", "one/in/", "one/in/f.txt", "two/", "two/in/", "two/in/f.txt"}));
}

TEST_P(Upload, ReadmeWithoutAnyDotBecomesAnEmptyRemoteFolder) {
    makeFile(mine("README"), 10);
    open();

    upload({"README"});

    // An existing path without a dot counts as a folder: no files, an empty remote directory.
    EXPECT_TRUE(fs::is_directory(served("README")));
    // A dotless path collects no files, so nothing is counted and nothing is logged. The run ends
    // as a failure even though the remote directory is made.
    EXPECT_EQ(treeOf(served("README")), Texts{});
    EXPECT_EQ(f.remoteNames().back(), "README");
    EXPECT_EQ(f.ui().远程文件框.iconIndex(f.ui().远程文件框.rowCount() - 1), 0);
    EXPECT_EQ(f.status(app::kOperationPart), "上传失败");
    EXPECT_EQ(f.status(app::kCountsPart), "");
    EXPECT_EQ(f.user().logLines(), Texts{});
}

TEST_P(Upload, VanishedUnreadableAndEmptyFiles) {
    makeFile(mine("gone.txt"), 100);
    makeFile(mine("secret.txt"), 100);
    makeFile(mine("zero.txt"), 0);
    makeFile(mine("ok.txt"), 100);
    fs::create_directories(mine("box"));
    makeFile(mine("box/locked.txt"), 7);
    makeFile(mine("box/free.txt"), 8);
    ::chmod(mine("secret.txt").c_str(), 0);
    ::chmod(mine("box/locked.txt").c_str(), 0);
    open();
    // Removed after the pane listed it, so the run meets a row whose file is gone. Its size is
    // then -1, which is shown as -0.001Kb.
    fs::remove(mine("gone.txt"));  // after the listing
    ASSERT_TRUE(
        selectOnly(f.ui().上传文件框, {"gone.txt", "secret.txt", "zero.txt", "ok.txt", "box"}));
    {
        // Scoped to the click: the run's worker starts while the identity is lowered and keeps it.
        // The destructor restores only this thread, so the chmod-0 files cannot be read even as
        // root.
        UnprivilegedFiles asUser;  // the run's worker reads files as an ordinary user
        f.ui().上传钮.userClick();
    }
    f.waitForWorkers();

    EXPECT_TRUE(contains(f.user().statusHistory(app::kOperationPart),
                         "正在上传：gone.txt    大小：-0.001Kb"));
    EXPECT_TRUE(
        contains(f.user().statusHistory(app::kOperationPart), "正在上传：zero.txt    大小：0Kb"));
    EXPECT_EQ(sorted(f.user().logLines()),
              sorted({"gone.txt    上传失败", "secret.txt    上传失败", "zero.txt”    上传成功",
                      "ok.txt”    上传成功", "locked.txt    上传失败", "free.txt”    上传成功"}));
    EXPECT_TRUE(fs::exists(served("zero.txt")));
    EXPECT_EQ(fs::file_size(served("zero.txt")), 0u);
    expectArrived("ok.txt", "ok.txt");
    expectArrived("box/free.txt", "box/free.txt");
    EXPECT_EQ(f.status(app::kOperationPart), "上传完毕!");
    // zero.txt, ok.txt and box/free.txt succeed; gone.txt, secret.txt and box/locked.txt fail.
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：3  失败数：3");
}

TEST_P(Upload, RemoteDirectoryThatCanNeitherBeEnteredNorCreated) {
    // A plain file stands where the folder must go, so the remote directory can be neither entered
    // nor created. The same holds for albums/2019 inside an existing albums.
    writeFile(served("photos"), "a file where the folder should go");
    fs::create_directories(served("albums"));
    writeFile(served("albums/2019"), "a file where the sub-folder should go");
    fs::create_directories(mine("photos"));
    makeFile(mine("photos/a.jpg"), 5);
    fs::create_directories(mine("albums/2019"));
    makeFile(mine("albums/top.jpg"), 6);
    makeFile(mine("albums/2019/b.jpg"), 7);
    f.handToServer(served("albums"));
    open();
    const Texts before = f.remoteNames();

    upload({"albums", "photos"});

    const Texts lines = f.user().logLines();
    EXPECT_TRUE(contains(lines, "创建目录“" + remote("photos") + "”失败"));
    EXPECT_TRUE(contains(lines, "创建目录“" + remote("albums/2019") + "”失败"));
    EXPECT_TRUE(contains(lines, "a.jpg    上传失败"));
    EXPECT_TRUE(contains(lines, "b.jpg    上传失败"));
    EXPECT_TRUE(contains(lines, "top.jpg”    上传成功"));
    expectArrived("albums/top.jpg", "albums/top.jpg");
    // albums was already listed and photos is already a listed file, so no row is added.
    EXPECT_EQ(f.remoteNames(), before);
    // The failed directory creations are logged but not counted. Only a.jpg and b.jpg count as
    // failures, and top.jpg is the one success.
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：1  失败数：2");
}

TEST_P(Upload, LinksInsideAFolder) {
    const fs::path outside = f.localFolder() / "outside";
    fs::create_directories(outside);
    makeFile(outside / "target.txt", 4321);
    fs::create_directories(mine("tree/sub"));
    makeFile(mine("tree/sub/x.txt"), 9);
    fs::create_directory_symlink("..", mine("tree/sub/loop"));
    fs::create_directory_symlink(outside, mine("tree/away"));
    fs::create_symlink(outside / "target.txt", mine("tree/link.txt"));
    open();

    upload({"tree"});

    // The loop and the link to an outside folder are not entered. The file link is sent as a file
    // with the bytes of its target.
    EXPECT_EQ(treeOf(served("tree")), (Texts{"link.txt", "sub/", "sub/x.txt"}));
    EXPECT_TRUE(sameBytes(outside / "target.txt", served("tree/link.txt")));
    expectArrived("tree/sub/x.txt", "tree/sub/x.txt");
}

TEST_P(Upload, NamesWithSpacesQuotesAndChinese) {
    const Texts names = {"a b.txt", "it's \"q\".txt", "中文 名.txt", "（全角）.txt"};
    for (const std::string& name : names) {
        makeFile(mine(name), 333);
    }
    fs::create_directories(mine("带 \"引号\" 的/子 目录"));
    makeFile(mine("带 \"引号\" 的/子 目录/里.txt"), 44);
    open();

    Texts rows = names;
    rows.push_back("带 \"引号\" 的");
    upload(rows);

    for (const std::string& name : names) {
        expectArrived(name, name);
    }
    expectArrived("带 \"引号\" 的/子 目录/里.txt", "带 \"引号\" 的/子 目录/里.txt");
    // Four top-level files plus 里.txt inside the quoted folder give 5 uploads.
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：5  失败数：0");
}

// Control bytes in local names: a tab or a bell travels as it is; a line break cannot be put
// into a command without cutting it in two, so that file fails with its line and sends
// nothing, and the others still go. pure-ftpd stores every control byte of a name it is sent
// as "_".
TEST_P(Upload, NamesWithControlBytes) {
    const Texts sent = {"tab\there.txt", "bell\x07.txt"};
    // The expected stored name for each sent name, index for index.
    const Texts stored =
        GetParam() == ServerKind::PureFtpd ? Texts{"tab_here.txt", "bell_.txt"} : sent;
    for (const std::string& name : sent) {
        makeFile(mine(name), 50);
    }
    makeFile(mine("line\nDELE x.txt"), 50);
    open();
    Texts rows = sent;
    rows.push_back("line\nDELE x.txt");
    upload(rows);

    for (std::size_t i = 0; i < sent.size(); ++i) {
        expectArrived(sent[i], stored[i]);
    }
    // Had the line break gone out inside a command, the server would have received a file named
    // "line".
    EXPECT_FALSE(fs::exists(served("line")));
    EXPECT_TRUE(contains(f.user().logLines(), "line\nDELE x.txt    上传失败"));
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：2  失败数：1");
}

TEST_P(Upload, EmptyListAndNoSelection) {
    open();
    // With no rows at all, only the message is shown and no run starts; the caption stays 上传.
    f.ui().上传钮.userClick();  // the local folder is empty
    EXPECT_EQ(f.dialogs().messageTexts(), Texts{"请添加欲上传的文件!"});
    EXPECT_EQ(f.ui().上传钮.caption(), "上传");

    makeFile(mine("a.txt"), 1);
    f.user().showLocalFolder(local);
    // A line written beforehand, so the check below shows that the run emptied the log.
    f.ui().消息框.setText("old line\r\n");
    upload({});  // items, but none selected
    EXPECT_EQ(f.status(app::kOperationPart), "上传失败");
    EXPECT_EQ(f.status(app::kCountsPart), "");
    EXPECT_EQ(f.ui().消息框.text(), "");  // the log was emptied
    EXPECT_EQ(f.ui().上传钮.caption(), "上传");
}

TEST_P(Upload, MenuAndToolbarStartTheSameCommandAndConnectFirst) {
    makeFile(mine("m.txt"), 10);
    makeFile(mine("t.txt"), 20);
    // The server directory is stored in the settings and no connect is chosen, so the first upload
    // has to connect itself.
    f.writeSetting(app::settings_keys::kServerDirectory, f.remoteRoot());
    f.openWindow();
    f.user().showLocalFolder(local);

    ASSERT_TRUE(selectOnly(f.ui().上传文件框, {"m.txt"}));
    SystemFixture::choose(f.named().菜单项_上传);  // connects on demand first
    f.waitForWorkers();
    EXPECT_EQ(f.status(app::kConnectionPart), "连接服务器成功");
    EXPECT_TRUE(f.process().connection.isConnected());
    expectArrived("m.txt", "m.txt");

    ASSERT_TRUE(selectOnly(f.ui().上传文件框, {"t.txt"}));
    // Toolbar button 3 starts the same upload. The counts that follow are for this second run
    // alone.
    f.ui().工具条1.userClick(3);
    f.waitForWorkers();
    expectArrived("t.txt", "t.txt");
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：1  失败数：0");
}

TEST_P(Upload, FailedConnectShowsItsMessage) {
    makeFile(mine("a.txt"), 1);
    // Port 1 on loopback, with nothing listening, so the connect made for the upload fails.
    f.writeSetting(app::settings_keys::kConnectionString, "x|127.0.0.1|1|u|p");  // nobody there
    f.openWindow();
    f.user().showLocalFolder(local);
    ASSERT_TRUE(selectOnly(f.ui().上传文件框, {"a.txt"}));
    f.ui().上传钮.userClick();
    f.waitForWorkers();
    EXPECT_EQ(f.dialogs().messageTexts(), Texts{"连接服务器失败!"});
    EXPECT_FALSE(f.process().connection.isConnected());
    EXPECT_EQ(f.ui().上传钮.caption(), "上传");
}

// In each of these runs, SetUp skips the test when that server cannot run here.
INSTANTIATE_TEST_SUITE_P(Servers, Upload,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

}  // namespace
}  // namespace lumaro::test
