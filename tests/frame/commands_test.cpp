// The command surfaces of the main window, wired as the program wires them, on the headless
// window: toolbar, help menu, pop-up menus, and the layout on every size change.
#include <gtest/gtest.h>

#include "frame/help_boxes.h"
#include "frame/main_window_layout.h"
#include "platform/text/encoding.h"
#include "support/system/system_fixture.h"
#include "ui/main_window_design.h"

namespace lumaro::test {
namespace {

using ui::Rect;

// The place of every control the layout moves, in catalogue order.
std::vector<Rect> movedPlaces(ui::MainWindow& w) {
    return {w.上传文件框.geometry(), w.远程文件框.geometry(), w.本地目录框.geometry(),
            w.消息框.geometry(),     w.浏览钮.geometry(),     w.FTP目录框.geometry(),
            w.反退钮.geometry(),     w.上传钮.geometry(),     w.下载钮.geometry(),
            w.标签5.geometry(),      w.进度条1.geometry()};
}

const std::vector<Rect> kPlacesAt720x520 = {
    {0, 81, 320, 339},  {400, 81, 320, 339}, {44, 39, 280, 22}, {0, 422, 720, 72},
    {327, 39, 40, 22},  {440, 39, 278, 22},  {400, 40, 38, 22}, {327, 123, 66, 30},
    {327, 181, 66, 30}, {400, 65, 96, 16},   {0, 494, 720, 6},
};

// The wiring table leaves no command surface of the window without its handler.
TEST(Commands, EveryCommandSurfaceHasItsHandler) {
    SystemFixture f;
    f.openWindow();
    ui::MainWindow& w = f.named();
    for (ui::Menu* menu : w.menuBar()) {
        for (ui::MenuItem* item : menu->entries()) {
            if (item != nullptr) {
                EXPECT_TRUE(item->triggered.hasHandlers()) << text::toUtf8(item->text());
            }
        }
    }
    EXPECT_TRUE(w.工具条1.clicked.hasHandlers());
    for (ui::Button* b : {&w.反退钮1, &w.浏览钮, &w.反退钮, &w.上传钮, &w.下载钮}) {
        EXPECT_TRUE(b->clicked.hasHandlers()) << text::toUtf8(b->caption());
    }
    for (ui::ListView* list : {&w.上传文件框, &w.远程文件框}) {
        EXPECT_TRUE(list->doubleClicked.hasHandlers());
        EXPECT_TRUE(list->rightClicked.hasHandlers());
    }
    EXPECT_TRUE(w.本地目录框.enterPressed.hasHandlers());
    EXPECT_TRUE(w.本地目录框.itemPicked.hasHandlers());
    EXPECT_TRUE(w.FTP目录框.enterPressed.hasHandlers());
    EXPECT_TRUE(w.拖放对象1.filesDropped.hasHandlers());
    EXPECT_TRUE(w.时钟1.tick.hasHandlers());
    EXPECT_TRUE(w.window.created.hasHandlers());
    EXPECT_TRUE(w.window.aboutToBeDestroyed.hasHandlers());
    EXPECT_TRUE(w.window.sizeChanged.hasHandlers());
}

TEST(Commands, TheFirstLookAndEverySizeChangeFollowTheLayout) {
    SystemFixture f;
    f.openWindow();  // the designed client area, 720 x 520
    EXPECT_EQ(movedPlaces(f.named()), kPlacesAt720x520);

    f.ui().window.userResizeClient(1000, 700);
    EXPECT_EQ(f.named().上传文件框.geometry(), (Rect{0, 81, 460, 519}));
    EXPECT_EQ(f.named().进度条1.geometry(), (Rect{0, 674, 1000, 6}));
    f.ui().window.userResizeClient(721, 520);
    std::vector<Rect> at721 = kPlacesAt720x520;
    at721[3].width = 721;   // the log
    at721[10].width = 721;  // the progress bar
    EXPECT_EQ(movedPlaces(f.named()), at721);

    // A client area of 1 x 1: the window keeps its minimum, and every control a size.
    f.ui().window.userResizeClient(1, 1);
    EXPECT_EQ(f.named().window.clientWidth(), frame::kMinimumClientWidth);
    EXPECT_EQ(f.named().window.clientHeight(), frame::kMinimumClientHeight);
    for (const Rect& r : movedPlaces(f.named())) {
        EXPECT_GE(r.width, 1);
        EXPECT_GE(r.height, 1);
    }
    // The controls the layout does not own stay where they were designed.
    EXPECT_EQ(f.named().工具条1.geometry(), ui::design::kToolbar);
    EXPECT_EQ(f.named().反退钮1.geometry(), ui::design::k反退钮1.place);
    EXPECT_EQ(f.named().标签4.geometry(), ui::design::k标签4.place);
}

TEST(Commands, HelpMenuShowsItsTwoBoxes) {
    SystemFixture f;
    f.openWindow();
    f.choose(f.named().菜单项_使用帮助);
    f.choose(f.named().菜单项_关于);
    const auto shown = f.dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "使用说明");
    EXPECT_EQ(shown[0].text, "上传文件，可直接点上传按钮。");
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::None);
    EXPECT_EQ(shown[1].caption, "关于");
    EXPECT_EQ(shown[1].text, frame::aboutText());
    EXPECT_EQ(shown[1].icon, ui::MessageIcon::None);
    EXPECT_EQ(f.trackedWorkers().startedCount(), 0);
}

TEST(Commands, PopupMenusOpenAtThePointerWithTheirMenusItems) {
    SystemFixture f;
    f.openWindow();
    auto& localMenu = *f.ui().menus[1];
    auto& remoteMenu = *f.ui().menus[2];
    f.ui().上传文件框.rightClicked.fire(200, 300);
    EXPECT_EQ(localMenu.popupCount(), 1);
    EXPECT_EQ(std::make_pair(localMenu.lastPopupX(), localMenu.lastPopupY()),
              std::make_pair(203, 303));
    f.ui().远程文件框.rightClicked.fire(500, 310);
    EXPECT_EQ(remoteMenu.popupCount(), 1);
    EXPECT_EQ(std::make_pair(remoteMenu.lastPopupX(), remoteMenu.lastPopupY()),
              std::make_pair(500, 310));
    EXPECT_EQ(localMenu.popupCount(), 1);

    // The pop-up menus are the menu bar's own menus: the same items, in order, separators
    // included.
    auto texts = [](ui::Menu& m) {
        std::vector<std::string> out;
        for (ui::MenuItem* item : m.entries()) {
            out.push_back(item == nullptr ? "—" : item->text());
        }
        return out;
    };
    EXPECT_EQ(texts(remoteMenu), (std::vector<std::string>{
                                     "下载(&X)", "全部下载(&Q)", "另存为(&L)", "—", "创建目录(&C)",
                                     "删除文件或目录(&S)", "重命名(&M)", "刷新(&A)"}));
    EXPECT_EQ(texts(localMenu),
              (std::vector<std::string>{"上传(&C)", "打开(&D)", "用记事本打开(&Y)", "—", "删除(&S)",
                                        "全部删除(&Q)", "选择目录(&X)", "刷新(&X)"}));
    EXPECT_EQ(&f.named().菜单_远程文件, &remoteMenu);
    EXPECT_EQ(&f.named().菜单_本地文件, &localMenu);
}

TEST(Commands, ToolbarConnectsDisconnectsAndItsSeparatorDoesNothing) {
    SystemFixture f;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
    makeFile(f.serverFolder() / native("甲.txt"), 10);
    f.storeConnectionString();
    f.openWindow();

    // The separator and numbers that are no button: nothing at all.
    for (int number : {2, 5, -1}) {
        f.ui().工具条1.clicked.fire(number);
    }
    f.waitForWorkers();
    EXPECT_EQ(f.trackedWorkers().startedCount(), 0);
    EXPECT_TRUE(f.dialogs().shown().empty());
    EXPECT_EQ(f.status(0), "");

    f.ui().工具条1.userClick(0);  // as "连接(&L)": a worker connects
    f.waitForWorkers();
    EXPECT_EQ(f.trackedWorkers().startedCount(), 1);
    EXPECT_EQ(f.status(0), "连接服务器成功");
    EXPECT_EQ(f.remoteNames(), std::vector<std::string>{"甲.txt"});

    f.ui().工具条1.userClick(1);  // as "断开(&D)"
    EXPECT_EQ(f.status(0), "已断开服务器");
    EXPECT_EQ(f.named().window.caption(), "Lumaro");
    EXPECT_TRUE(f.remoteNames().empty());
}

}  // namespace
}  // namespace lumaro::test
