// The main window's layout: the values for a client size (a table of sizes, the tiny ones
// included), and the handler that moves only what the layout owns.
#include <gtest/gtest.h>

#include "frame/main_window_layout.h"
#include "ui/headless/window_system.h"
#include "ui/main_window_design.h"

namespace lumaro::frame {
namespace {

struct LayoutCase {
    int width, height;
    MainWindowLayout expected;
};

// Fields in the order of MainWindowLayout: list height, list width, remote list left, local
// directory width, log width, log top, browse left, remote directory width, remote back left,
// remote directory left, upload left, download left, remote label left, progress top, progress
// width.
const LayoutCase kLayoutCases[] = {
    // The designed client area.
    {720, 520, {339, 320, 400, 280, 720, 422, 327, 278, 400, 440, 327, 327, 400, 494, 720}},
    // 721 / 2 = 360.5 is cut to 360: the same lists as 720; the log and the bar take all 721.
    {721, 520, {339, 320, 400, 280, 721, 422, 327, 278, 400, 440, 327, 327, 400, 494, 721}},
    {721, 521, {340, 320, 400, 280, 721, 423, 327, 278, 400, 440, 327, 327, 400, 495, 721}},
    {1280, 800, {619, 600, 680, 560, 1280, 702, 607, 558, 680, 720, 607, 607, 680, 774, 1280}},
    // The minimum: the lists as wide as their name column, the transfer buttons above the log.
    {480, 320, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
    {481, 321, {140, 200, 280, 160, 481, 223, 207, 158, 280, 320, 207, 207, 280, 295, 481}},
    // Below the minimum, the minimum holds.
    {479, 319, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
    {166, 182, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
    {1, 1, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
    {0, 0, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
    {-5, -5, {139, 200, 280, 160, 480, 222, 207, 158, 280, 320, 207, 207, 280, 294, 480}},
};

TEST(MainWindowLayout, ValuesForEachClientSize) {
    for (const LayoutCase& c : kLayoutCases) {
        EXPECT_EQ(computeMainWindowLayout(c.width, c.height), c.expected)
            << c.width << " x " << c.height;
    }
}

TEST(MainWindowLayout, NoSizeDropsBelowOnePixelAndTheLogEndsWhereTheBarStarts) {
    for (int w = -2; w <= 400; ++w) {
        for (int h : {-1, 0, 1, 100, 181, 182, 183, 400}) {
            const MainWindowLayout l = computeMainWindowLayout(w, h);
            const int narrowest =
                std::min({l.listWidth, l.localDirWidth, l.remoteDirWidth, l.logWidth});
            ASSERT_GE(narrowest, 1) << w << " x " << h;
            ASSERT_GE(l.listHeight, 1) << w << " x " << h;
            // The log (72 high) ends exactly at the progress bar's top.
            ASSERT_EQ(l.logTop + 72, l.progressTop) << w << " x " << h;
        }
    }
    // The minimum makes each list exactly as wide as its name column and keeps the transfer
    // buttons above the log.
    namespace d = ui::design;
    const MainWindowLayout least =
        computeMainWindowLayout(kMinimumClientWidth, kMinimumClientHeight);
    EXPECT_EQ(least.listWidth, d::kLocalColumns[0].width);
    EXPECT_LT(d::k下载钮.place.top + d::k下载钮.place.height, least.logTop);
}

// Every control's place after the layout for 720 x 520: the moved values from the table, and
// every other value as designed.
TEST(MainWindowLayout, TheHandlerMovesOnlyWhatTheLayoutOwns) {
    using ui::Rect;
    namespace d = ui::design;
    ui::headless::WindowSystem windows;
    windows.main.window.open();
    ui::MainWindow& w = windows.mainWindow();
    layoutMainWindow(w, 720, 520);

    struct Placed {
        const char* name;
        ui::Control& control;
        Rect expected;
    };
    const Placed placed[] = {
        {"上传文件框", w.上传文件框, {0, 81, 320, 339}},
        {"远程文件框", w.远程文件框, {400, 81, 320, 339}},
        {"本地目录框", w.本地目录框, {44, 39, 280, 22}},
        {"消息框", w.消息框, {0, 422, 720, 72}},
        {"浏览钮", w.浏览钮, {327, 39, 40, 22}},
        {"FTP目录框", w.FTP目录框, {440, 39, 278, 22}},
        {"反退钮", w.反退钮, {400, 40, 38, 22}},
        {"上传钮", w.上传钮, {327, 123, 66, 30}},
        {"下载钮", w.下载钮, {327, 181, 66, 30}},
        {"标签5", w.标签5, {400, 65, 96, 16}},
        {"进度条1", w.进度条1, {0, 494, 720, 6}},
        // Not moved.
        {"工具条1", w.工具条1, d::kToolbar},
        {"反退钮1", w.反退钮1, d::k反退钮1.place},
        {"标签4", w.标签4, d::k标签4.place},
        {"状态条1", w.状态条1, d::k状态条1},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.control.geometry(), p.expected) << p.name;
    }
}

// The handler keeps what it does not own even when another hand moved it.
TEST(MainWindowLayout, TheHandlerLeavesOtherPropertiesAsTheyAre) {
    ui::headless::WindowSystem windows;
    windows.main.window.open();
    ui::MainWindow& w = windows.mainWindow();
    w.上传钮.setGeometry({1, 2, 3, 4});
    w.上传文件框.setGeometry({5, 90, 7, 8});
    layoutMainWindow(w, 720, 520);
    EXPECT_EQ(w.上传钮.geometry(), (ui::Rect{327, 2, 3, 4}));
    EXPECT_EQ(w.上传文件框.geometry(), (ui::Rect{5, 90, 320, 339}));
}

TEST(MainWindowLayout, SetUpGivesTheWindowItsMinimumAndLaysItOut) {
    ui::headless::WindowSystem windows;
    windows.main.window.open();
    ui::MainWindow& w = windows.mainWindow();
    setUpMainWindowLayout(w);
    EXPECT_EQ(w.进度条1.geometry(), (ui::Rect{0, 494, 720, 6}));  // the designed 720 x 520

    windows.main.window.userResizeClient(1, 1);
    EXPECT_EQ(w.window.clientWidth(), kMinimumClientWidth);
    EXPECT_EQ(w.window.clientHeight(), kMinimumClientHeight);
}

}  // namespace
}  // namespace lumaro::frame
