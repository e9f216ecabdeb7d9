// Closing the program from outside (a termination signal) in the real (offscreen) Qt window:
// a box still waiting is cancelled and the window closes after it, with the settings saved; and
// the box of a bad command line, in Chinese.
#include <gtest/gtest.h>

#include "app/message_caption.h"
#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "support/qt/qt_program.h"
#include "ui/qt/process_frame.h"
#include "ui/qt/startup_message.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

using QtCloseFromOutside = QtProgram;

TEST_F(QtCloseFromOutside, AWaitingBoxIsCancelledAndTheWindowClosesAfterIt) {
    // Auto-connect without a stored server: the connect at start shows a box and waits.
    app::SettingsFile settings(gb(program()));
    settings.write(kAutoConnect, "真");
    bool closeAsked = false;
    user->queue([&](QWidget*) {
        // The request arrives while the box's own loop runs.
        closeAsked = true;
        ui::qt::closeMainWindowWhenFree(*windows, 0);
    });
    start();
    ASSERT_TRUE(waitUntil([&] { return closeAsked; }, 30));
    ASSERT_TRUE(waitUntil([&] { return !mw().window.isOpen(); }, 30));
    EXPECT_TRUE(waitForWorkers());

    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].text, ftp::kNoServerText);
    EXPECT_EQ(settings.read(kServerDirectory, "absent"), "") << "shutdown ran";
}

TEST_F(QtCloseFromOutside, WithNoBoxTheWindowClosesAtOnce) {
    start();
    ui::qt::closeMainWindowWhenFree(*windows, 0);
    EXPECT_FALSE(mw().window.isOpen());
    EXPECT_EQ(app::SettingsFile(gb(program())).read(kServerDirectory, "absent"), "");
}

TEST_F(QtCloseFromOutside, TheBadLinkBoxReadsChinese) {
    ui::qt::showStartupMessage(std::string(app::kMessageCaption), "无法打开链接“x”：\n原因");
    ASSERT_EQ(user->seen().size(), 1u);
    const SeenBox& box = user->seen()[0];
    EXPECT_EQ(box.className, "QMessageBox");
    EXPECT_EQ(box.title, "信息：");
    EXPECT_EQ(box.text, "无法打开链接“x”：\n原因");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"确定"});
}

}  // namespace
}  // namespace lumaro::test
