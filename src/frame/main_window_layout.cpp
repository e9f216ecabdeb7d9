/*
 * Computes where the resizable controls go for a client size and applies the result to the window.
 * computeMainWindowLayout derives each value from the clamped size and a few designed positions.
 * layoutMainWindow then writes, through replace, only the geometry fields the layout owns, leaving
 * the rest as designed. setUpMainWindowLayout runs this once when the window is created.
 */
#include "frame/main_window_layout.h"

#include <algorithm>

#include "ui/main_window_design.h"

namespace lumaro::frame {

namespace {

// The designed values the layout reads but never changes.
constexpr int kLocalListLeft = ui::design::k上传文件框.left;
constexpr int kLocalListTop = ui::design::k上传文件框.top;
constexpr int kLocalDirLeft = ui::design::k本地目录框.left;

// Changes some fields of a control's place in one read and one write.
template <class Change>
void replace(ui::Control& control, Change change) {
    ui::Rect r = control.geometry();
    change(r);
    control.setGeometry(r);
}

}  // namespace

MainWindowLayout computeMainWindowLayout(int width, int height) {
    // Clamping keeps the guarantees of the minimum size: at 480 x 320 the lists are 480 / 2 - 40 =
    // 200 wide and 320 - 181 = 139 tall.
    const int w = std::max(width, kMinimumClientWidth);
    const int h = std::max(height, kMinimumClientHeight);
    MainWindowLayout l;
    // Each value reads only values computed before it, in this order.
    l.listHeight = h - 181;
    l.listWidth = w / 2 - 40;
    // The 80 pixels after the local list's right edge form the strip for the transfer buttons.
    // uploadLeft, 73 pixels back from the remote list, puts those buttons 7 pixels into that
    // strip.
    l.remoteListLeft = kLocalListLeft + l.listWidth + 80;
    l.localDirWidth = l.listWidth - 40;
    l.logWidth = w;
    l.logTop = kLocalListTop + l.listHeight + 2;
    l.browseLeft = kLocalDirLeft + l.localDirWidth + 3;
    l.remoteDirWidth = l.listWidth - 42;
    l.remoteBackLeft = l.remoteListLeft;
    l.remoteDirLeft = l.remoteBackLeft + 40;
    l.uploadLeft = l.remoteListLeft - 73;
    l.downloadLeft = l.uploadLeft;
    l.remoteLabelLeft = l.remoteListLeft;
    // At 800 x 600 the lists are 360 by 419 and the progress bar starts at 574, spanning the full
    // width.
    l.progressTop = h - 26;
    l.progressWidth = w;
    return l;
}

void layoutMainWindow(ui::MainWindow& w, int width, int height) {
    const MainWindowLayout l = computeMainWindowLayout(width, height);
    replace(w.上传文件框, [&](ui::Rect& r) {
        r.height = l.listHeight;
        r.width = l.listWidth;
    });
    replace(w.远程文件框, [&](ui::Rect& r) {
        r.height = l.listHeight;
        r.width = l.listWidth;
        r.left = l.remoteListLeft;
    });
    replace(w.本地目录框, [&](ui::Rect& r) { r.width = l.localDirWidth; });
    replace(w.消息框, [&](ui::Rect& r) {
        r.width = l.logWidth;
        r.top = l.logTop;
    });
    replace(w.浏览钮, [&](ui::Rect& r) { r.left = l.browseLeft; });
    replace(w.FTP目录框, [&](ui::Rect& r) {
        r.width = l.remoteDirWidth;
        r.left = l.remoteDirLeft;
    });
    replace(w.反退钮, [&](ui::Rect& r) { r.left = l.remoteBackLeft; });
    replace(w.上传钮, [&](ui::Rect& r) { r.left = l.uploadLeft; });
    replace(w.下载钮, [&](ui::Rect& r) { r.left = l.downloadLeft; });
    replace(w.标签5, [&](ui::Rect& r) { r.left = l.remoteLabelLeft; });
    replace(w.进度条1, [&](ui::Rect& r) {
        r.top = l.progressTop;
        r.width = l.progressWidth;
    });
}

void setUpMainWindowLayout(ui::MainWindow& w) {
    w.window.setMinimumClientSize(kMinimumClientWidth, kMinimumClientHeight);
    layoutMainWindow(w, w.window.clientWidth(), w.window.clientHeight());
}

}  // namespace lumaro::frame
