// The certificate box in the real window (Qt, offscreen): a connect from a worker shows it on
// the user-interface thread, the user clicks "仅本次信任", and the connect goes on encrypted.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ftp/ftp_client.h"
#include "ftp/tls_question_boxes.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

using TlsCertificateBox = QtWindowTest;

TEST_F(TlsCertificateBox, TheUserTrustsTheCertificateThisTime) {
    test::TempDir dir;
    const test::TestCertificate certificate =
        test::makeSelfSignedCertificate(dir.makeSubdir("certificate"), "server");
    test::ServerOptions options;
    options.tlsCertificate = certificate.certificate;
    options.tlsKey = certificate.key;
    std::string error;
    auto server = test::FtpServerProcess::startPyftpdlib(dir.makeSubdir("root"),
                                                         dir.makeSubdir("work"), options, error);
    ASSERT_TRUE(server) << error;

    std::string caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool enterWouldTrustOnce = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        caption = fromQString(box->windowTitle());
        text = fromQString(box->text());
        icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("仅本次信任")) {
                enterWouldTrustOnce = box->defaultButton() == button;
                button->click();
            }
        }
    });
    user.start(5);

    ftp::FtpClient client;
    ftp::TlsQuestionBoxes questions(mw().dialogs);
    client.setTlsQuestions(&questions);
    bool connected = false;
    onWorker([&] { connected = client.connect("127.0.0.1", "lumaro", "secret", server->port()); });
    EXPECT_TRUE(connected) << client.lastError().message;
    EXPECT_EQ(client.tlsOutcome().state, ftp_session::TlsOutcome::State::Encrypted);
    EXPECT_EQ(caption, "安全警告：");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(enterWouldTrustOnce);
    EXPECT_NE(text.find("SHA-256 指纹：" + certificate.fingerprint), std::string::npos) << text;
}

}  // namespace
}  // namespace lumaro::ui::qt
