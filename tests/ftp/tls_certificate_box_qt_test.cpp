// The security boxes in the real window (Qt, offscreen): a connect from a worker shows them on
// the user-interface thread, and the user answers with the mouse or the keyboard, as real input
// events. The certificate box: a click on "仅本次信任" and the connect goes on encrypted. The
// box of a server that spoke TLS before and now offers none: Enter and Escape keep the default
// (no connect), a click on "不加密连接" connects in clear. The box of an unknown SSH host key.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ftp/ftp_client.h"
#include "ftp/tls_question_boxes.h"
#include "ftp/tls_trust.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

using TlsQuestionBox = QtWindowTest;

QAbstractButton* buttonNamed(QMessageBox& box, std::string_view text) {
    for (QAbstractButton* button : box.buttons()) {
        if (fromQString(button->text()) == text) {
            return button;
        }
    }
    return nullptr;
}

// Plays the user at every question box that opens: notes what it shows, then `answer`s it.
class BoxUser {
public:
    explicit BoxUser(std::function<void(QMessageBox&)> answer) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == m_lastBox) {
                return;
            }
            m_lastBox = box;
            ++boxes;
            caption = fromQString(box->windowTitle());
            text = fromQString(box->text());
            icon = box->icon();
            defaultButton = box->defaultButton() ? fromQString(box->defaultButton()->text()) : "";
            answer(*box);
        });
        m_timer.start(5);
    }

    int boxes = 0;
    std::string caption, text, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer m_timer;
    QMessageBox* m_lastBox = nullptr;
};

// A click with the mouse on the box's button of that text.
std::function<void(QMessageBox&)> clickOn(std::string_view text) {
    return [text](QMessageBox& box) {
        QAbstractButton* button = buttonNamed(box, text);
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

// A key pressed where the keyboard's focus is in the box (the box itself when nothing in it
// has the focus).
std::function<void(QMessageBox&)> press(Qt::Key key) {
    return [key](QMessageBox& box) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &box) {
            target = &box;
        }
        QTest::keyClick(target, key);
    };
}

struct Served {
    test::TempDir dir;
    test::TestCertificate certificate;
    std::unique_ptr<test::FtpServerProcess> server;

    explicit Served(bool tls) {
        test::ServerOptions options;
        if (tls) {
            certificate = test::makeSelfSignedCertificate(dir.makeSubdir("certificate"), "server");
            options.tlsCertificate = certificate.certificate;
            options.tlsKey = certificate.key;
        }
        std::string error;
        server = test::FtpServerProcess::startPyftpdlib(dir.makeSubdir("root"),
                                                        dir.makeSubdir("work"), options, error);
        EXPECT_TRUE(server) << error;
    }

    // Connects `client` from a worker, as the program does, asking `questions` when it must.
    // The error is the worker's: it is kept per thread.
    ftp_session::FtpError connectFromWorker(ftp::FtpClient& client,
                                            ftp::TlsQuestionBoxes& questions) const {
        client.setTlsQuestions(&questions);
        ftp_session::FtpError error;
        onWorker([&] {
            if (!client.connect("127.0.0.1", "lumaro", "secret", server->port())) {
                error = client.lastError();
            }
        });
        return error;
    }
};

TEST_F(TlsQuestionBox, TheUserTrustsTheCertificateThisTime) {
    Served s(true);
    ASSERT_TRUE(s.server);
    BoxUser user(clickOn(ftp::kTrustOnceButton));

    ftp::FtpClient client;
    ftp::TlsQuestionBoxes questions(mw().dialogs);
    const ftp_session::FtpError error = s.connectFromWorker(client, questions);
    EXPECT_EQ(error.kind, ftp_session::FtpErrorKind::None) << error.message;
    EXPECT_EQ(client.tlsOutcome().state, ftp_session::TlsOutcome::State::Encrypted);
    EXPECT_EQ(user.boxes, 1);
    EXPECT_EQ(user.caption, "安全警告：");
    EXPECT_EQ(user.icon, QMessageBox::Question);
    EXPECT_EQ(user.defaultButton, ftp::kTrustOnceButton);
    EXPECT_NE(user.text.find("SHA-256 指纹：" + s.certificate.fingerprint), std::string::npos)
        << user.text;
}

TEST_F(TlsQuestionBox, AServerThatNoLongerEncryptsIsUsedInClearOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool connects;
    };
    const Case cases[] = {
        {"Enter", press(Qt::Key_Return), false},
        {"Escape", press(Qt::Key_Escape), false},
        {"a click on the button that goes on", clickOn(ftp::kGoOnInClearButton), true},
    };
    Served s(false);
    ASSERT_TRUE(s.server);
    const std::string trustFile = s.dir.child("lumaro-tls.txt");
    // The server spoke TLS on this port before.
    ASSERT_TRUE(
        test::writeFile(trustFile, "127.0.0.1 " + std::to_string(s.server->port()) + " -\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxUser user(c.answer);
        ftp::FtpClient client;
        client.tlsTrust().setTrustFile(trustFile);
        ftp::TlsQuestionBoxes questions(mw().dialogs);
        const ftp_session::FtpError error = s.connectFromWorker(client, questions);
        EXPECT_EQ(error.kind == ftp_session::FtpErrorKind::None, c.connects) << error.message;
        if (c.connects) {
            EXPECT_EQ(client.tlsOutcome().state, ftp_session::TlsOutcome::State::Refused);
        } else {
            EXPECT_EQ(error.kind, ftp_session::FtpErrorKind::EncryptionUnavailable);
        }
        EXPECT_EQ(user.boxes, 1);
        EXPECT_EQ(user.caption, "安全警告：");
        EXPECT_EQ(user.icon, QMessageBox::Warning);
        EXPECT_EQ(user.defaultButton, ftp::kCancelConnectButton);
        EXPECT_NE(user.text.find("现在却不提供加密"), std::string::npos) << user.text;
    }
}

// The box of an SSH server's unknown host key, asked from a worker as a connect asks it: it
// shows the key's type and fingerprint; Enter and Escape keep the default (cancel the
// connect), a click on "仅本次" trusts it this time, on "总是信任" always.
TEST_F(TlsQuestionBox, AnUnknownHostKeyIsTrustedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        ftp::HostKeyAnswer expected;
    };
    const Case cases[] = {
        {"Enter", press(Qt::Key_Return), ftp::HostKeyAnswer::Refuse},
        {"Escape", press(Qt::Key_Escape), ftp::HostKeyAnswer::Refuse},
        {"a click on 仅本次", clickOn(ftp::kTrustThisTimeButton),
         ftp::HostKeyAnswer::TrustThisTime},
        {"a click on 总是信任", clickOn(ftp::kTrustAlwaysButton), ftp::HostKeyAnswer::TrustAlways},
    };
    ftp_session::ServerHostKey key;
    key.host = "sftp.example.org";
    key.port = 2222;
    key.type = "ssh-ed25519";
    key.fingerprint = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxUser user(c.answer);
        ftp::TlsQuestionBoxes questions(mw().dialogs);
        ftp::HostKeyAnswer answer = ftp::HostKeyAnswer::TrustAlways;
        onWorker([&] { answer = questions.askHostKey(key); });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(user.boxes, 1);
        EXPECT_EQ(user.caption, "安全警告：");
        EXPECT_EQ(user.icon, QMessageBox::Warning);
        EXPECT_EQ(user.defaultButton, ftp::kCancelConnectButton);
        for (const std::string& shown :
             {key.type, key.fingerprint, std::string("sftp.example.org:2222")}) {
            EXPECT_NE(user.text.find(shown), std::string::npos) << shown << " in " << user.text;
        }
    }
}

}  // namespace
}  // namespace lumaro::ui::qt
