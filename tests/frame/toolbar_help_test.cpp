// The toolbar's buttons as their menu items, and the two boxes of the help menu.
#include <gtest/gtest.h>

#include "frame/help_boxes.h"
#include "frame/toolbar_commands.h"
#include "ui/headless/window_system.h"

namespace lumaro::frame {
namespace {

// Each case clears every counter, checks which menu item toolbarMenuItem maps the button to, then
// presses the button. The counters must then show exactly that item chosen once, so firing a
// second item or the wrong one shows up as a mismatch. Buttons 2 and 5, and the out-of-range -1
// and 1000, map to no item and must leave every counter at zero.
TEST(ToolbarCommands, EachButtonChoosesItsMenuItemAndNothingElse) {
    ui::headless::WindowSystem windows;
    windows.main.window.open();
    ui::MainWindow& w = windows.mainWindow();

    // Count every menu item's choices.
    std::vector<int> chosen(windows.main.items.size(), 0);
    // Each subscription captures its own index by value, so item i counts only into chosen[i].
    for (std::size_t i = 0; i < windows.main.items.size(); ++i) {
        windows.main.items[i]->triggered.subscribe([&chosen, i] { ++chosen[i]; });
    }
    // Maps an item pointer back to its slot in windows.main.items, which is the same order the
    // counters use. It returns -1 when the item is absent, but it is only called for the non-null
    // items of the table.
    auto indexOf = [&](ui::MenuItem* item) -> int {
        for (std::size_t i = 0; i < windows.main.items.size(); ++i) {
            if (windows.main.items[i].get() == item) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };

    struct Case {
        int button;
        ui::MenuItem* item;  // nullptr: nothing runs
    };
    const Case cases[] = {
        {0, &w.菜单项_连接}, {1, &w.菜单项_断开}, {2, nullptr},  {3, &w.菜单项_上传},
        {4, &w.菜单项_下载}, {5, nullptr},        {-1, nullptr}, {1000, nullptr},
    };
    for (const Case& c : cases) {
        // Without this reset, the choice counted by the previous case would still be in the vector
        // and the comparison would fail.
        std::fill(chosen.begin(), chosen.end(), 0);
        EXPECT_EQ(toolbarMenuItem(w, c.button), c.item) << c.button;
        runToolbarButton(w, c.button);
        std::vector<int> expected(chosen.size(), 0);
        if (c.item != nullptr) {
            // For example, button 3 expects the slot of 菜单项_上传 to read 1 and every other slot to
            // read 0.
            expected[static_cast<std::size_t>(indexOf(c.item))] = 1;
        }
        EXPECT_EQ(chosen, expected) << c.button;
    }
    // Button 4 is the menu's download, not the handler of 下载钮.
    int downloadButton = 0;
    // Counts clicks on 下载钮 separately, so a button that routed through the button's own handler
    // would show here as a nonzero count.
    w.下载钮.clicked.subscribe([&] { ++downloadButton; });
    runToolbarButton(w, 4);
    EXPECT_EQ(downloadButton, 0);
}

// Help is shown before about, so the recorded dialogs are in that order; both must be plain
// message boxes with no icon.
TEST(HelpBoxes, HelpAndAboutAreOkBoxesWithoutIcon) {
    ui::headless::WindowSystem windows;
    showHelpBox(windows.dialogs());
    showAboutBox(windows.dialogs());
    const auto shown = windows.dialogsScript.shown();
    // ASSERT rather than EXPECT, so that a missing box stops the test before shown[1] is read.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, ui::headless::DialogKind::Message);
    EXPECT_EQ(shown[0].caption, "使用说明");
    EXPECT_EQ(shown[0].text, "上传文件，可直接点上传按钮。");
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::None);
    EXPECT_EQ(shown[1].kind, ui::headless::DialogKind::Message);
    EXPECT_EQ(shown[1].caption, "关于");
    EXPECT_EQ(shown[1].icon, ui::MessageIcon::None);
    // It names the program and its version.
    EXPECT_EQ(shown[1].text.rfind("Lumaro ", 0), 0u);
    EXPECT_NE(shown[1].text.find("版本 " + programVersion()), std::string::npos);
}

// Every character must be a digit or a dot, and there must be exactly two dots; "1.2.3" passes,
// while "1.2" fails on the dot count.
TEST(HelpBoxes, TheVersionIsThreeNumbers) {
    const std::string v = programVersion();
    int dots = 0;
    for (char c : v) {
        dots += c == '.' ? 1 : 0;
        EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << v;
    }
    EXPECT_EQ(dots, 2) << v;
}

}  // namespace
}  // namespace lumaro::frame
