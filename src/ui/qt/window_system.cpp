/*
 * Builds the Qt side of the program's two windows. The constructor makes every control wrapper and
 * the two ui window objects that hold references to them, then sets translation, font and icon for
 * the whole application. Widgets are made only when a Window opens and calls its builder, which
 * creates the frame, hands each wrapper its parent and designed values, and registers the client
 * area and designed outer place with the Window. Frames delete themselves on close after reporting
 * it through notifyClosing, and the destructor deletes any still open before the wrappers go.
 */
#include "ui/qt/window_system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QResizeEvent>

#include "ui/control_designs.h"
#include "ui/main_window_design.h"
#include "ui/qt/artwork.h"
#include "ui/qt/control_names.h"
#include "ui/qt/qt_translation.h"
#include "ui/qt/text_bridge.h"
#include "ui/server_manager_design.h"

namespace lumaro::ui::qt {

namespace {

// The main window's frame: reports its close before Qt deletes it.
class MainFrame : public QMainWindow {
public:
    // WA_DeleteOnClose makes an accepted close delete the frame, which turns the Window's QPointer
    // null.
    explicit MainFrame(std::function<void()> onClose) : m_onClose(std::move(onClose)) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Reports first, while the frame and its children still exist.
        m_onClose();
        QMainWindow::closeEvent(e);
    }

private:
    std::function<void()> m_onClose;
};

// A client area whose controls sit at fixed pixel places; reports its size changes.
class ClientArea : public QWidget {
public:
    ClientArea(QWidget* parent, std::function<void(int, int)> onResize)
        : QWidget(parent), m_onResize(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The base handler runs first; the callback then gets the new size for the status bar
        // placement and sizeChanged.
        QWidget::resizeEvent(e);
        m_onResize(e->size().width(), e->size().height());
    }

private:
    std::function<void(int, int)> m_onResize;
};

// The server-management window: a modeless dialog window owned by the main window. As a dialog
// it is announced to screen readers as one (with its caption as its name), and Escape closes it
// as its close box does.
class ServerFrame : public QDialog {
public:
    ServerFrame(QWidget* owner, std::function<void()> onClose)
        : QDialog(owner), m_onClose(std::move(onClose)) {
        // Deleted on close like the main frame; modeless, so the main window stays usable while it
        // is open.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(false);
        setSizeGripEnabled(false);
    }

    // Escape (and any other rejection) closes the window for good, as the close box does,
    // rather than only hiding it.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Accepting the event lets WA_DeleteOnClose delete the dialog once the close goes through.
        m_onClose();
        e->accept();
    }

private:
    std::function<void()> m_onClose;
};

// Counts the entries with text across the four menu tables in FTP, local, remote, help order;
// entries whose text is null get no MenuItem. The constructor below sizes items with this count
// and must walk the tables in the same order.
std::size_t itemCount() {
    std::size_t n = 0;
    auto count = [&n](const auto& entries) {
        for (const auto& e : entries) {
            n += e.text != nullptr ? 1 : 0;
        }
    };
    count(design::kMenuFtpEntries);
    count(design::kMenuLocalEntries);
    count(design::kMenuRemoteEntries);
    count(design::kMenuHelpEntries);
    return n;
}

QColor qColor(Color c) {
    return QColor(c.red, c.green, c.blue);
}

// Every visible text is Chinese: prefer the CJK font installed with the program's packages.
void chooseFont() {
    // Tries the families in order and keeps the first installed one at 12 pixels; with neither
    // installed, Qt's default font stays.
    const QStringList families = QFontDatabase::families();
    for (const QString& name :
         {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
        if (families.contains(name)) {
            QFont font(name);
            font.setPixelSize(12);
            QApplication::setFont(font);
            return;
        }
    }
}

// The program's own icon on every window, at the sizes the desktop picks from.
void useProgramIcon() {
    QIcon icon;
    // One pixmap per listed size lets Qt pick the nearest for each place the icon appears.
    for (int size : kProgramIconSizes) {
        icon.addPixmap(QPixmap::fromImage(drawProgramIcon(size)));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace

MainWindowControls::MainWindowControls(UiThread& ui, std::function<QWidget*()> build)
    : window(ui, std::move(build)),
      工具条1(ui, toolButtonDesigns(), toolPictures()),
      反退钮1(ui),
      本地目录框(ui),
      浏览钮(ui),
      反退钮(ui),
      FTP目录框(ui),
      标签4(ui),
      标签5(ui),
      上传文件框(ui, columnDesigns(design::kLocalColumns), {}),
      远程文件框(ui, columnDesigns(design::kRemoteColumns), fileTypeIcons()),
      上传钮(ui),
      下载钮(ui),
      消息框(ui),
      状态条1(ui),
      进度条1(ui),
      时钟1(ui),
      时钟_进度(ui),
      拖放对象1(ui) {
    // One wrapper per text entry, then one per menu; the vectors own them and the menus only
    // borrow pointers.
    for (std::size_t i = 0; i < itemCount(); ++i) {
        items.push_back(std::make_unique<MenuItem>(ui));
    }
    for (int m = 0; m < 4; ++m) {
        menus.push_back(std::make_unique<Menu>(ui));
    }
    // next walks items in the order itemCount counted them, so each menu takes the next run of
    // wrappers: with, say, 5 FTP entries with text, menus[0] gets items 0–4 and menus[1] starts at
    // item 5.
    std::size_t next = 0;
    auto assign = [&](Menu& menu, const auto& entries) {
        std::vector<MenuItem*> own;
        for (const auto& e : entries) {
            if (e.text != nullptr) {
                own.push_back(items[next++].get());
            }
        }
        menu.setItems(std::move(own));
    };
    assign(*menus[0], design::kMenuFtpEntries);
    assign(*menus[1], design::kMenuLocalEntries);
    assign(*menus[2], design::kMenuRemoteEntries);
    assign(*menus[3], design::kMenuHelpEntries);
}

// Only the wrappers are built here; their widgets come from buildServerManagerWindow when the
// window opens.
ServerManagerControls::ServerManagerControls(UiThread& ui, std::function<QWidget*()> build)
    : window(ui, std::move(build)),
      标签4(ui),
      组合框_服务器名称(ui),
      按钮4(ui),
      按钮5(ui),
      标签1(ui),
      编辑框_服务器地址(ui),
      标签5(ui),
      编辑框_端口(ui),
      标签6(ui),
      组合框_协议(ui),
      标签2(ui),
      编辑框_用户名(ui),
      标签3(ui),
      编辑框_密码(ui),
      按钮3(ui),
      按钮2(ui) {}

// Members initialise in declaration order: m_ui and m_dialogs first, then main and server, then
// m_mainWindow and m_serverWindow, which take references to those already built. item(0) to
// item(20) need at least 21 entries with text across the four menu tables.
WindowSystem::WindowSystem()
    : m_dialogs(m_ui),
      main(m_ui, [this] { return buildMainWindow(); }),
      server(m_ui, [this] { return buildServerManagerWindow(); }),
      m_mainWindow{
          main.window,     m_dialogs,       main.工具条1,   main.反退钮1,   main.本地目录框,
          main.浏览钮,     main.反退钮,     main.FTP目录框, main.标签4,     main.标签5,
          main.上传文件框, main.远程文件框, main.上传钮,    main.下载钮,    main.消息框,
          main.状态条1,    main.进度条1,    main.时钟1,     main.时钟_进度, main.拖放对象1,
          *main.menus[0],  *main.menus[1],  *main.menus[2], *main.menus[3], main.item(0),
          main.item(1),    main.item(2),    main.item(3),   main.item(4),   main.item(5),
          main.item(6),    main.item(7),    main.item(8),   main.item(9),   main.item(10),
          main.item(11),   main.item(12),   main.item(13),  main.item(14),  main.item(15),
          main.item(16),   main.item(17),   main.item(18),  main.item(19),  main.item(20)},
      m_serverWindow{server.window, m_dialogs,
                     server.标签4,  server.组合框_服务器名称,
                     server.按钮4,  server.按钮5,
                     server.标签1,  server.编辑框_服务器地址,
                     server.标签5,  server.编辑框_端口,
                     server.标签6,  server.组合框_协议,
                     server.标签2,  server.编辑框_用户名,
                     server.标签3,  server.编辑框_密码,
                     server.按钮3,  server.按钮2} {
    // Translation, font and icon are application-wide, so they are set once here, before any
    // window is built.
    installQtChineseTranslation();
    chooseFont();
    useProgramIcon();
}

WindowSystem::~WindowSystem() {
    // Widgets still open go first, while the wrappers they report to still exist.
    delete server.window.topLevel();
    delete main.window.topLevel();
    // Shutting the UI thread down last drops pending tasks and releases any worker waiting on one.
    m_ui.shutdown();
}

QMainWindow* WindowSystem::mainFrame() const {
    // Null when the main window is closed or its top-level is not a QMainWindow.
    return qobject_cast<QMainWindow*>(main.window.topLevel());
}

QWidget* WindowSystem::buildMainWindow() {
    // The callback runs from MainFrame::closeEvent, before Qt deletes the frame.
    auto* frame = new MainFrame([this] {
        main.window.notifyClosing();
        // The server-management window is owned by this one and goes with it, through its own
        // about-to-be-destroyed handlers.
        server.window.close();
    });
    frame->setWindowTitle(toQString(design::kMainCaption));

    const char* titles[4] = {design::kMenuFtp, design::kMenuLocal, design::kMenuRemote,
                             design::kMenuHelp};
    // Each menu is created on the frame with its title, filled from its table, and only then put
    // in the menu bar, in the same order the item wrappers were assigned.
    for (int m = 0; m < 4; ++m) {
        main.menus[static_cast<std::size_t>(m)]->create(frame, titles[m]);
    }
    main.menus[0]->addEntries(design::kMenuFtpEntries);
    main.menus[1]->addEntries(design::kMenuLocalEntries);
    main.menus[2]->addEntries(design::kMenuRemoteEntries);
    main.menus[3]->addEntries(design::kMenuHelpEntries);
    for (auto& menu : main.menus) {
        frame->menuBar()->addMenu(menu->menu());
    }

    auto* client = new ClientArea(frame, [this](int w, int h) {
        // The status bar runs along the bottom edge whatever the size, at its designed height:
        // the layout puts the progress bar in the strip just above it.
        if (QStatusBar* bar = main.状态条1.widget()) {
            const int barHeight = design::k状态条1.height;
            bar->setGeometry(0, h - barHeight, w, barHeight);
        }
        // Fired after the status bar is placed, so listeners see the bar at its new place.
        main.window.sizeChanged.fire(w, h);
    });
    // As the central widget, the client area is sized by the frame, and its resizeEvent drives the
    // status bar.
    frame->setCentralWidget(client);

    main.工具条1.create(client, design::kToolbar);
    main.反退钮1.create(client, design::k反退钮1.text, design::k反退钮1.place);
    main.本地目录框.create(client, design::k本地目录框, 0);
    main.浏览钮.create(client, design::k浏览钮.text, design::k浏览钮.place);
    main.反退钮.create(client, design::k反退钮.text, design::k反退钮.place);
    main.FTP目录框.create(client, "", design::kFTP目录框, 0);
    main.标签4.create(client, design::k标签4.text, design::k标签4.place);
    main.标签5.create(client, design::k标签5.text, design::k标签5.place);
    main.上传文件框.create(client, design::k上传文件框,
                           {qColor(design::kLocalText), qColor(design::kLocalBackground), true});
    main.远程文件框.create(client, design::k远程文件框,
                           {qColor(design::kRemoteText), qColor(design::kRemoteBackground), false});
    main.上传钮.create(client, design::k上传钮.text, design::k上传钮.place);
    main.下载钮.create(client, design::k下载钮.text, design::k下载钮.place);
    main.消息框.create(client, design::k消息框, design::kLogBackground);
    main.状态条1.create(client,
                        {design::kStatusPartWidths.begin(), design::kStatusPartWidths.end()},
                        statusPartNames());
    main.进度条1.create(client, design::k进度条1, design::kProgressMinimum,
                        design::kProgressMaximum);
    main.时钟1.create(frame);
    main.时钟_进度.create(frame);
    nameMainWindowControls(main);

    // These steps let Window::open set the minimum size on this client area and place the frame
    // again after show; the placement here comes before the frame is known, so until then the
    // outer size may be off by the frame.
    main.window.setClientArea(client);
    main.window.setDesignedOuter(design::kMainOuter);
    Window::placeOuter(frame, design::kMainOuter);
    return frame;
}

QWidget* WindowSystem::buildServerManagerWindow() {
    // Parented to the main frame, so it is deleted with it; when the main window is closed,
    // topLevel is null and the dialog has no owner.
    auto* frame =
        new ServerFrame(main.window.topLevel(), [this] { server.window.notifyClosing(); });
    frame->setWindowTitle(toQString(design::kServerCaption));

    server.标签4.create(frame, design::k服务器_标签4.text, design::k服务器_标签4.place);
    server.组合框_服务器名称.create(frame, design::k组合框_服务器名称.place,
                                    design::k组合框_服务器名称.limit);
    server.按钮4.create(frame, design::k按钮4.text, design::k按钮4.place);
    server.按钮5.create(frame, design::k按钮5.text, design::k按钮5.place);
    server.标签1.create(frame, design::k服务器_标签1.text, design::k服务器_标签1.place);
    server.编辑框_服务器地址.create(frame, design::k编辑框_服务器地址.text,
                                    design::k编辑框_服务器地址.place,
                                    design::k编辑框_服务器地址.limit);
    server.标签5.create(frame, design::k服务器_标签5.text, design::k服务器_标签5.place);
    server.编辑框_端口.create(frame, design::k编辑框_端口.text, design::k编辑框_端口.place,
                              design::k编辑框_端口.limit);
    // Created after the port box, so Tab goes from the port to the protocol that decides it.
    server.标签6.create(frame, design::k服务器_标签6.text, design::k服务器_标签6.place);
    server.组合框_协议.createList(frame, design::k组合框_协议.place,
                                  {design::kProtocolItems.begin(), design::kProtocolItems.end()});
    server.标签2.create(frame, design::k服务器_标签2.text, design::k服务器_标签2.place);
    server.编辑框_用户名.create(frame, design::k编辑框_用户名.text, design::k编辑框_用户名.place,
                                design::k编辑框_用户名.limit);
    server.标签3.create(frame, design::k服务器_标签3.text, design::k服务器_标签3.place);
    server.编辑框_密码.create(frame, design::k编辑框_密码.text, design::k编辑框_密码.place,
                              design::k编辑框_密码.limit);
    server.按钮3.create(frame, design::k按钮3.text, design::k按钮3.place);
    server.按钮2.create(frame, design::k按钮2.text, design::k按钮2.place);
    nameServerManagerControls(server);

    // The dialog is its own client area, so the minimum client size and clientWidth apply to the
    // whole dialog.
    server.window.setClientArea(frame);
    server.window.setDesignedOuter(design::kServerOuter);
    Window::placeOuter(frame, design::kServerOuter);
    return frame;
}

}  // namespace lumaro::ui::qt
