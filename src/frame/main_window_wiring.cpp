#include "frame/main_window_wiring.h"

#include "frame/help_boxes.h"
#include "frame/main_window_layout.h"
#include "frame/toolbar_commands.h"

namespace lumaro::frame {

namespace {

void wireWindowEvents(Process& s) {
    ui::MainWindow& w = s.main;
    w.window.created.subscribe(  // hidden names as stored, before start-up lists
        [&s] { s.hiddenNamesItem.restore(); });
    w.window.created.subscribe([&s] { s.startup.startUp(); });  // start-up
    w.window.created.subscribe(  // the keyboard starts on the local list, not on a button
        [&w] { w.上传文件框.setFocus(); });
    w.window.aboutToBeDestroyed.subscribe([&s] { s.startup.shutDown(); });  // shutdown
}

void wireConnection(Process& s) {
    ui::MainWindow& w = s.main;
    // The remote rows count as being replaced from the keypress on: row commands chosen before
    // the connect's worker has begun are refused too.
    const auto connect = [&s] {
        s.listed.listingStarted();
        if (!s.connection.connectOnWorker(s.workers, [&s] { s.listed.listingEnded(); })) {
            s.listed.listingEnded();
        }
    };
    const auto disconnect = [&s] { s.connection.disconnectFromServer(); };
    w.菜单项_连接.triggered.subscribe(connect);     // "连接(&L)", F5 → worker
    w.菜单项_断开.triggered.subscribe(disconnect);  // "断开(&D)", F6
    w.菜单项_启动窗口自动连接.triggered.subscribe(  // auto-connect toggle
        [&s] { s.startup.toggleAutoConnect(); });
    w.菜单项_显示隐藏文件.triggered.subscribe(  // hidden names toggle: both lists again
        [&s] { s.hiddenNamesItem.toggle(); });
    w.菜单项_FTP服务器管理.triggered.subscribe(  // Ctrl+G: the server window
        [&s] { s.serverManager.open(); });
}

void wireRemoteBrowser(Process& s) {
    ui::MainWindow& w = s.main;
    w.远程文件框.doubleClicked.subscribe(
        [&s] { s.remote.openRemoteEntry(); });                                  // enter a directory
    w.远程文件框.enterPressed.subscribe(                                        // Enter on a row:
        [&s] { s.remote.openRemoteEntry(); });                                  // as a double-click
    w.反退钮.clicked.subscribe([&s] { s.remote.goUpRemote(); });                // parent directory
    w.FTP目录框.enterPressed.subscribe([&s] { s.remote.enterPressed(); });      // list typed path
    w.菜单项_刷新远程.triggered.subscribe([&s] { s.remote.refreshRemote(); });  // "刷新(&A)"
    w.远程文件框.rightClicked.subscribe(                                        // pop-up at pointer
        [&w](int x, int y) { w.菜单_远程文件.popup(x, y); });
}

void wireLocalBrowser(Process& s) {
    ui::MainWindow& w = s.main;
    w.浏览钮.clicked.subscribe([&s] { s.local.chooseDirectory(); });             // folder chooser
    w.菜单项_选择目录.triggered.subscribe([&s] { s.local.chooseDirectory(); });  // "选择目录(&X)"
    w.本地目录框.enterPressed.subscribe([&s] { s.local.enterPressed(); });       // list typed path
    w.本地目录框.itemPicked.subscribe([&s](int) { s.local.historyPicked(); });   // history item
    w.反退钮1.clicked.subscribe([&s] { s.local.goUp(); });                       // parent directory
    w.上传文件框.doubleClicked.subscribe([&s] { s.local.openCurrentEntry(); });  // enter or open
    w.上传文件框.enterPressed.subscribe([&s] { s.local.openCurrentEntry(); });   // Enter: the same
    w.菜单项_刷新本地.triggered.subscribe([&s] { s.local.listLocalDirectory(); });  // "刷新(&X)"
    w.拖放对象1.filesDropped.subscribe(                                             // dropped files
        [&s](const std::vector<std::string>& paths) { s.local.filesDropped(paths); });
    w.上传文件框.rightClicked.subscribe(  // pop-up, 3 px off
        [&w](int x, int y) { w.菜单_本地文件.popup(x + 3, y + 3); });
}

void wireRemoteOperations(Process& s) {
    ui::MainWindow& w = s.main;
    w.菜单项_创建目录.triggered.subscribe(  // "创建目录(&C)": ask, create, add the row
        [&s] { s.remoteEdit.createRemoteDirectory(); });
    w.菜单项_重命名.triggered.subscribe(  // "重命名(&M)": ask, rename, relist
        [&s] { s.remoteEdit.renameRemoteEntry(); });
    w.菜单项_删除文件或目录.triggered.subscribe(  // "删除文件或目录(&S)": checks → worker
        [&s] { s.remoteDelete.deleteCommand(); });
    w.远程文件框.deletePressed.subscribe(  // Delete key: asks first (default No), then as above
        [&s] { s.remoteDelete.deleteKeyPressed(); });
}

void wireLocalFileOperations(Process& s) {
    ui::MainWindow& w = s.main;
    w.菜单项_打开.triggered.subscribe(  // "打开(&D)": the shell opens it
        [&s] { s.localFiles.openLocalEntry(); });
    w.菜单项_用记事本打开.triggered.subscribe(  // "用记事本打开(&Y)": the text editor
        [&s] { s.localFiles.openLocalInNotepad(); });
    w.菜单项_删除.triggered.subscribe(  // "删除(&S)": confirm, delete the selected
        [&s] { s.localFiles.deleteLocalSelection(); });
    w.上传文件框.deletePressed.subscribe(  // Delete key: as "删除(&S)"
        [&s] { s.localFiles.deleteLocalSelection(); });
    w.菜单项_全部删除.triggered.subscribe(  // "全部删除(&Q)": confirm, delete every row
        [&s] { s.localFiles.deleteAllLocal(); });
}

void wireTransfers(Process& s) {
    ui::MainWindow& w = s.main;
    const auto upload = [&s] { s.upload.startUpload(); };             // starts its own worker
    const auto download = [&s] { s.download.startDownload(false); };  // starts its own worker
    w.上传钮.clicked.subscribe(upload);         // upload the selection, or stop the run
    w.菜单项_上传.triggered.subscribe(upload);  // "上传(&C)", as 上传钮
    w.下载钮.clicked.subscribe(                 // download the selection, or stop the run
        [&s] { s.download.downloadButtonClicked(); });
    w.菜单项_下载.triggered.subscribe(download);  // "下载(&X)": selection → local directory
    w.菜单项_另存为.triggered.subscribe(          // "另存为(&L)": selection → chosen folder
        [&s] { s.download.startDownload(true); });
    w.菜单项_全部下载.triggered.subscribe(  // "全部下载(&Q)": every entry → worker
        [&s] { s.download.startDownloadAll(); });
    w.远程文件框.doubleClicked.subscribe(  // a file: download and open it
        [&s] { s.download.openRemoteFile(); });
    w.远程文件框.enterPressed.subscribe(  // Enter on a file row: the same
        [&s] { s.download.openRemoteFile(); });
}

// The toolbar, the help menu and the layout of the window.
void wireCommands(Process& s) {
    ui::MainWindow& w = s.main;
    w.工具条1.clicked.subscribe(                             // 0 连接 1 断开 3 上传 4 下载:
        [&w](int number) { runToolbarButton(w, number); });  // as their menu items
    w.菜单项_使用帮助.triggered.subscribe(                   // "使用帮助(&B)": help box
        [&w] { showHelpBox(w.dialogs); });
    w.菜单项_关于.triggered.subscribe(  // "关于(&G)": About box
        [&w] { showAboutBox(w.dialogs); });
    w.window.sizeChanged.subscribe(  // size changed: layout
        [&w](int width, int height) { layoutMainWindow(w, width, height); });
    w.window.created.subscribe(  // minimum size, first layout
        [&w] { setUpMainWindowLayout(w); });
}

}  // namespace

void wireMainWindow(Process& state) {
    state.serverManager.wire();  // the server window's own table
    wireWindowEvents(state);
    wireConnection(state);
    wireRemoteBrowser(state);
    wireLocalBrowser(state);
    wireRemoteOperations(state);
    wireLocalFileOperations(state);
    wireTransfers(state);
    wireCommands(state);
}

}  // namespace lumaro::frame
