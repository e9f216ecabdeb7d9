/*
 * Runs the whole program in offscreen Qt for a test. SetUp makes the test's folders, starts a
 * pyftpdlib server on the served folder and creates a UserAtTheBoxes; start() then builds the
 * window system and the frame::Process over them. UserAtTheBoxes polls every 5 ms for the active
 * modal widget, records it as a SeenBox, and answers it with the next queued AnswerBox or by
 * default. The click helpers turn a row into window coordinates and send real mouse events through
 * QTest.
 */
#include "support/qt/qt_program.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "platform/filesystem/native_path.h"
#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::test {

namespace {

// Only visible buttons with text count, and their texts are sorted, so a SeenBox compares the same
// whatever order the layout puts the buttons in.
std::vector<std::string> buttonTexts(QWidget* box) {
    std::vector<std::string> texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        if (!b->text().isEmpty() && b->isVisible()) {
            texts.push_back(ui::qt::fromQString(b->text()));
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Text and icon come from a message box and the prompt from an input box; any other class leaves
// both at their defaults.
SeenBox describe(QWidget* box) {
    SeenBox seen;
    seen.className = box->metaObject()->className();
    seen.title = ui::qt::fromQString(box->windowTitle());
    seen.buttons = buttonTexts(box);
    if (auto* m = qobject_cast<QMessageBox*>(box)) {
        seen.text = ui::qt::fromQString(m->text());
        seen.icon = m->icon();
    } else if (auto* i = qobject_cast<QInputDialog*>(box)) {
        seen.text = ui::qt::fromQString(i->labelText());
    }
    return seen;
}

// What the user does at a box nobody scripted.
void answerByDefault(QWidget* box) {
    if (auto* m = qobject_cast<QMessageBox*>(box)) {
        if (QAbstractButton* yes = m->button(QMessageBox::Yes)) {
            yes->click();
            return;
        }
        m->accept();
        return;
    }
    // Any other dialog is cancelled, and a widget that is not a QDialog is left alone.
    if (auto* d = qobject_cast<QDialog*>(box)) {
        d->reject();
    }
}

}  // namespace

UserAtTheBoxes::UserAtTheBoxes() {
    // The timer also fires inside the event loop of a modal box, which is how look() reaches a box
    // while the program waits on it.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start(5);
}

void UserAtTheBoxes::look() {
    // A box still visible at the next tick is recorded and answered again, so one box can appear
    // in m_seen more than once.
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    m_seen.push_back(describe(box));
    if (m_answers.empty()) {
        answerByDefault(box);
        return;
    }
    // Answers are taken in queue order, one per box seen, and each must fit the box it meets.
    // clickYes and clickNo need a message box with that button, type needs an input box, and
    // chooseFolder needs a file dialog.
    AnswerBox answer = std::move(m_answers.front());
    m_answers.pop_front();
    answer(box);
}

UserAtTheBoxes::AnswerBox UserAtTheBoxes::clickYes() {
    return [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); };
}

UserAtTheBoxes::AnswerBox UserAtTheBoxes::clickNo() {
    return [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); };
}

UserAtTheBoxes::AnswerBox UserAtTheBoxes::type(const std::string& gbText) {
    // `gbText` goes through the text bridge to a QString, whereas chooseFolder reads its path as
    // UTF-8.
    return [gbText](QWidget* box) {
        auto* dialog = qobject_cast<QInputDialog*>(box);
        dialog->setTextValue(ui::qt::toQString(gbText));
        dialog->accept();
    };
}

UserAtTheBoxes::AnswerBox UserAtTheBoxes::chooseFolder(const std::string& path) {
    return [path](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, through QDialog
    };
}

void QtProgram::SetUpTestSuite() {
    ui::qt::ensureApplication();
}

void QtProgram::SetUp() {
    // The work folder is shared: the server writes there, and start() hands the same folder to the
    // process as its work folder.
    for (const auto& folder : {program(), local(), served(), root.path() / "work"}) {
        std::filesystem::create_directories(folder);
    }
    std::string error;
    server = FtpServerProcess::startPyftpdlib(served().string(), (root.path() / "work").string(),
                                              {}, error);
    ASSERT_TRUE(server) << error;
    user = std::make_unique<UserAtTheBoxes>();
}

void QtProgram::TearDown() {
    if (windows && windows->mainWindow().window.isOpen()) {
        windows->mainWindow().window.close();
    }
    // The order matters. The process was built on *windows and on workers, so the workers end and
    // the process is destroyed before the windows, and the user's timer stops last. The final pump
    // delivers whatever the teardown posted.
    waitForWorkers();
    workers.waitAll();
    process.reset();
    windows.reset();
    user.reset();
    ui::qt::pump();
}

void QtProgram::start(std::optional<ftp::FtpUrl> link) {
    windows = std::make_unique<ui::qt::WindowSystem>();
    frame::ProcessOptions options = frame::folderOptions(gb(program()), gb(root.path() / "work"));
    options.link = std::move(link);
    options.openWithShell = [this](const std::string& path) { opened.push_back(path); };
    process = std::make_unique<frame::Process>(*windows, workers, options);
    process->open();
    ui::qt::pump();
}

bool QtProgram::waitUntil(const std::function<bool()>& done, int maxSeconds) {
    return ui::qt::pumpUntil(done, maxSeconds);
}

bool QtProgram::waitForWorkers() {
    return waitUntil([this] { return workers.runningCount() == 0; });
}

void QtProgram::choose(ui::MenuItem& item) {
    // The item is found by address among the main window's own controls; only there does it have
    // an action to trigger.
    for (auto& own : qt().items) {
        if (own.get() == &item) {
            own->action()->trigger();
            return;
        }
    }
    ADD_FAILURE() << "not a menu item of the main window";
}

std::string QtProgram::gb(const std::filesystem::path& p) {
    return filesystem::fromNativeName(p.string());
}

QTreeView* QtProgram::viewOf(ui::ListView& list) {
    // Any list that is not the upload list is taken to be the remote list.
    return &list == &mw().上传文件框 ? qt().上传文件框.widget() : qt().远程文件框.widget();
}

QPoint QtProgram::rowInWindow(ui::ListView& list, const std::string& name) {
    QTreeView* view = viewOf(list);
    // A missing name is recorded as a failure, but the click still lands on row 0 so the test
    // carries on.
    const int row = list.findRow(name, false);
    EXPECT_GE(row, 0) << name;
    ui::qt::pump();  // the view learns of the rows first
    const QModelIndex index = view->model()->index(std::max(row, 0), 0);
    view->scrollTo(index);
    // The point is in window coordinates, because QTest sends the mouse events to the QWindow
    // rather than to the viewport.
    return view->viewport()->mapTo(view->window(), view->visualRect(index).center());
}

void QtProgram::clickRows(ui::ListView& list, const std::vector<std::string>& names) {
    QWindow* window = viewOf(list)->window()->windowHandle();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first click alone replaces the selection; Ctrl adds each further row to it.
        const Qt::KeyboardModifiers keys = i == 0 ? Qt::NoModifier : Qt::ControlModifier;
        QTest::mouseClick(window, Qt::LeftButton, keys, rowInWindow(list, names[i]));
    }
    ui::qt::pump();
}

void QtProgram::doubleClickRow(ui::ListView& list, const std::string& name) {
    // Through the window system, as a mouse gives it: press, release, press, double-click.
    QWindow* window = viewOf(list)->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, rowInWindow(list, name));
}

}  // namespace lumaro::test
