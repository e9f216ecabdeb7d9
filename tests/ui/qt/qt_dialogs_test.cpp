// The real modal boxes, asked for by a worker thread: shown on the user-interface thread with
// their captions, texts, icons and buttons; the worker gets the user's answer.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

using QtDialogs = QtWindowTest;

// Plays the user: every few milliseconds, hands the open modal box (if any) to `act`.
class UserAtTheBox {
public:
    // The timer fires every 5 ms and hands the current modal box to `act` on every tick. If `act`
    // leaves the box open, `act` runs again on the next tick.
    explicit UserAtTheBox(std::function<void(QWidget*)> act) {
        QObject::connect(&m_timer, &QTimer::timeout, [act] {
            // This is null until the worker's box appears, so early ticks do nothing.
            if (QWidget* box = QApplication::activeModalWidget()) {
                act(box);
            }
        });
        // The ticks are delivered by the event loop that the modal box runs, so this object must
        // exist before onWorker opens the box.
        m_timer.start(5);
    }

private:
    // Destroying the object stops the ticks, so each user lasts only as long as its scope.
    QTimer m_timer;
};

// Collects the labels of every button in `box` and sorts them, so the comparisons do not depend on
// the order the widgets were made in.
std::vector<std::string> buttonTexts(QWidget* box) {
    std::vector<std::string> texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        // Buttons without text are left out; only labelled buttons count.
        if (!b->text().isEmpty()) {
            texts.push_back(fromQString(b->text()));
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(QtDialogs, MessageBoxFromAWorker) {
    std::string caption;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<std::string> buttons;
    // The checks after onWorker read these captures. They rely on messageBox returning only once
    // this callback has accepted the box.
    UserAtTheBox user([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A failed ASSERT here returns from the lambda only, not from the test.
        ASSERT_NE(box, nullptr);
        caption = fromQString(box->windowTitle());
        text = fromQString(box->text());
        icon = box->icon();
        buttons = buttonTexts(box);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        box->accept();
    });
    onWorker([this] { mw().dialogs.messageBox("信息：", "已保存", MessageIcon::Information); });
    EXPECT_EQ(caption, "信息：");
    EXPECT_EQ(text, "已保存");
    EXPECT_EQ(icon, QMessageBox::Information);
    // An information message offers exactly one button.
    EXPECT_EQ(buttons.size(), 1u);
}

TEST_F(QtDialogs, ConfirmationAnswersYesOrNo) {
    for (const bool sayYes : {false, true}) {
        // A new user is made on each pass; the previous one is destroyed at the end of its pass,
        // so its timer no longer runs.
        UserAtTheBox user([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->button(sayYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // This starts opposite to the expected answer, so the check passes only if confirm's
        // result is actually stored.
        Answer answer = sayYes ? Answer::No : Answer::Yes;
        onWorker([&] { answer = mw().dialogs.confirm("询问：", "确定删除吗？"); });
        EXPECT_EQ(answer, sayYes ? Answer::Yes : Answer::No);
    }
}

TEST_F(QtDialogs, InputBoxReturnsTheTypedTextOrNothing) {
    std::vector<std::string> buttons;
    std::string prompt;
    UserAtTheBox typing([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        buttons = buttonTexts(dialog);
        prompt = fromQString(dialog->labelText());
        EXPECT_EQ(fromQString(dialog->textValue()), "旧名");
        dialog->setTextValue(QStringLiteral("新目录"));
        dialog->accept();
    });
    std::optional<std::string> typed;
    // The checks show that the second argument becomes the label and the third becomes the text
    // already in the box.
    onWorker([&] { typed = mw().dialogs.inputBox("请输入：", "目录名：", "旧名"); });
    EXPECT_EQ(typed, std::optional<std::string>("新目录"));
    EXPECT_EQ(prompt, "目录名：");
    EXPECT_EQ(buttons, (std::vector<std::string>{"取消(&C)", "确认输入(&O)"}));
}

// Qt's own buttons read Chinese through Qt's translation; the system's own texts stay as given.
TEST_F(QtDialogs, StandardButtonsReadChinese) {
    std::vector<std::string> confirmation;
    std::vector<std::string> message;
    UserAtTheBox user([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // A Yes button tells the confirmation apart from the plain message. The worker opens the
        // two boxes one after the other.
        if (box->button(QMessageBox::Yes) != nullptr) {
            confirmation = buttonTexts(box);
            box->button(QMessageBox::No)->click();
        } else {
            message = buttonTexts(box);
            box->accept();
        }
    });
    onWorker([this] {
        mw().dialogs.confirm("询问：", "确定删除选中文件吗？");
        mw().dialogs.messageBox("信息：", "修改成功", MessageIcon::None);
    });
    EXPECT_EQ(confirmation, (std::vector<std::string>{"否(&N)", "是(&Y)"}));
    EXPECT_EQ(message, (std::vector<std::string>{"确定"}));
}

TEST_F(QtDialogs, FolderChooserReadsChinese) {
    std::vector<std::string> buttons;
    UserAtTheBox user([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Only the dialog's button box is read, so any other buttons in the file dialog stay out
        // of the list.
        buttons = buttonTexts(dialog->findChild<QDialogButtonBox*>());
        dialog->reject();
    });
    // The "unset" start value means the nullopt check proves chooseFolder returned nothing, rather
    // than leaving the value untouched.
    std::optional<std::string> chosen = std::string("unset");
    onWorker([&] { chosen = mw().dialogs.chooseFolder("选择目录", ""); });
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(buttons, (std::vector<std::string>{"取消", "选择(&C)"}));
}

TEST_F(QtDialogs, CancelledInputBoxGivesNothing) {
    // Whatever modal dialog shows is rejected, as Escape or Cancel would do.
    UserAtTheBox cancelling([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    std::optional<std::string> typed = std::string("unset");
    onWorker([&] { typed = mw().dialogs.inputBox("请输入：", "目录名：", ""); });
    EXPECT_EQ(typed, std::nullopt);
}

}  // namespace
}  // namespace lumaro::ui::qt
