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

// The smallest client area. Every control of the window stays whole and apart from the others:
// each list is at least as wide as its name column (200 designed pixels), so W / 2 - 40 >= 200;
// and the lists are tall enough that the transfer buttons in the strip between them (下载钮
// ends at 211) stay above the message log, which starts at H - 98, with some rows to spare.
inline constexpr int kMinimumClientWidth = 480;
inline constexpr int kMinimumClientHeight = 320;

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
