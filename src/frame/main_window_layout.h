#pragma once
// The main window's layout: where the panes, the boxes above them, the transfer buttons, the
// message log and the progress bar go for a given client area. The lists share the width, an
// 80-pixel strip between them holds the transfer buttons, the log sits under the panes and the
// progress bar under the log; everything else keeps its designed place.

#include "ui/main_window.h"

namespace lumaro::frame {

// The new values of the properties the layout changes, for one client size.
struct MainWindowLayout {
    int listHeight = 0;       // 上传文件框 and 远程文件框
    int listWidth = 0;        // 上传文件框 and 远程文件框
    int remoteListLeft = 0;   // 远程文件框
    int localDirWidth = 0;    // 本地目录框
    int logWidth = 0;         // 消息框
    int logTop = 0;           // 消息框
    int browseLeft = 0;       // 浏览钮
    int remoteDirWidth = 0;   // FTP目录框
    int remoteBackLeft = 0;   // 反退钮
    int remoteDirLeft = 0;    // FTP目录框
    int uploadLeft = 0;       // 上传钮
    int downloadLeft = 0;     // 下载钮
    int remoteLabelLeft = 0;  // 标签5
    int progressTop = 0;      // 进度条1
    int progressWidth = 0;    // 进度条1
    bool operator==(const MainWindowLayout&) const = default;
};

// The smallest client area in which every control the layout sizes keeps a width and height of
// at least one pixel: the lists are H - 181 high, and FTP目录框, the narrowest box, is
// W / 2 - 40 - 42 wide.
inline constexpr int kMinimumClientWidth = 166;
inline constexpr int kMinimumClientHeight = 182;

// The layout for a client area of `width` x `height`, sizes below the minimum taken as the
// minimum. Divisions cut toward zero. Pure.
MainWindowLayout computeMainWindowLayout(int width, int height);

// Moves and sizes the controls of `w` to computeMainWindowLayout(width, height), changing only
// the properties the layout owns. User-interface thread (the window's size-changed event).
void layoutMainWindow(ui::MainWindow& w, int width, int height);

// Sets the window's minimum client size and lays the controls out for its present client size,
// so that the first look follows the layout rather than the designed places. User-interface
// thread (the window's created event).
void setUpMainWindowLayout(ui::MainWindow& w);

}  // namespace lumaro::frame
