// lumaro-screen-grab OUTPUT.png [SECONDS]: photographs the X screen (of $DISPLAY) and saves the
// part that is not bare background (the program's window on an otherwise empty Xvfb screen) as
// a PNG. Used by scripts/run and the screenshot check to photograph the program from outside.
// Within SECONDS (default 20) it waits for something other than a blank screen, then for the
// picture to settle: a few seconds for the program to fill its window (a connect and a listing
// on start), and then until nothing has changed for a second. A blinking text cursor does not
// count as a change.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool isBlank(const QImage& img) {
    if (img.isNull()) {
        return true;
    }
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 4) {
        for (int x = 0; x < img.width(); x += 4) {
            if (img.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

// The smallest rectangle holding every pixel that differs from the top-left one.
QRect contentOf(const QImage& img) {
    const QRgb background = img.pixel(0, 0);
    int left = img.width();
    int top = img.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? img.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// More pixels differ than a blinking text cursor would change.
bool differs(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return true;
    }
    constexpr int kCursorPixels = 64;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x] && ++changed > kCursorPixels) {
                return true;
            }
        }
    }
    return false;
}

QImage grab(QScreen* screen) {
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The first picture that is not blank, or a blank one when `deadline` passes first.
QImage waitForWindow(QScreen* screen, const QElapsedTimer& clock, qint64 deadline) {
    QImage shot = grab(screen);
    while (isBlank(shot) && clock.elapsed() < deadline) {
        QThread::msleep(100);
        shot = grab(screen);
    }
    return shot;
}

// Once the window is there: at least kFill for the program to fill it, then a picture that has
// not changed for kQuiet, or the last picture when `deadline` passes first.
QImage waitForQuiet(QScreen* screen, QImage shot, const QElapsedTimer& clock, qint64 deadline) {
    constexpr qint64 kFill = 3000;
    constexpr qint64 kQuiet = 1000;
    const qint64 shown = clock.elapsed();
    qint64 lastChange = shown;
    while (clock.elapsed() < deadline) {
        QThread::msleep(100);
        QImage next = grab(screen);
        if (differs(shot, next)) {
            lastChange = clock.elapsed();
        }
        shot = std::move(next);
        const qint64 now = clock.elapsed();
        if (now - shown >= kFill && now - lastChange >= kQuiet) {
            break;
        }
    }
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumaro-screen-grab OUTPUT.png [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const auto deadline = static_cast<qint64>(seconds * 1000);
    QImage shot = waitForWindow(screen, clock, deadline);
    if (!isBlank(shot)) {
        shot = waitForQuiet(screen, shot, clock, deadline);
    }
    if (!shot.isNull()) {
        shot = shot.copy(contentOf(shot));
    }
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return isBlank(shot) ? 3 : 0;
}
