// Resizing the main window with 100 000 rows in each list against the same resizes with both
// lists empty, in the Qt window on the offscreen platform. A pass is one resize of the window:
// the size-changed event, the layout of the controls, and the event loop until the window has
// handled and painted it. Also times the layout handler alone. Empty and full rounds take turns,
// and each pass is timed in the CPU time of the user-interface thread, so that other work on the
// machine moves both alike. Prints medians and ratios.
#include <time.h>
#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "frame/main_window_layout.h"
#include "ui/qt/window_system.h"

namespace {

using lumaro::bench::median;

constexpr int kRows = 100000;
constexpr int kRounds = 5;
constexpr int kPassesPerRound = 12;

// CPU time of the calling thread, in milliseconds.
double threadMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

struct Timings {
    std::vector<double> resize;  // the whole pass, painting included
    std::vector<double> layout;  // the layout handler alone
};

// Alternates between a few sizes, so that every pass moves and resizes every control.
void measure(lumaro::ui::qt::WindowSystem& windows, Timings& into) {
    QMainWindow* frame = windows.mainFrame();
    lumaro::ui::MainWindow& mw = windows.mainWindow();
    const QSize sizes[] = {{900, 650}, {1100, 760}, {760, 560}, {1001, 701}};
    for (int pass = 0; pass < kPassesPerRound; ++pass) {
        const QSize size = sizes[pass % 4];
        const double start = threadMillis();
        frame->resize(size);
        settle();
        into.resize.push_back(threadMillis() - start);

        const int w = mw.window.clientWidth() - 1 - pass % 2;
        const int h = mw.window.clientHeight();
        const double layoutStart = threadMillis();
        lumaro::frame::layoutMainWindow(mw, w, h);
        into.layout.push_back(threadMillis() - layoutStart);
        settle();
    }
}

void fill(lumaro::ui::ListView& list) {
    for (int i = 0; i < kRows; ++i) {
        const int row = list.addRow("文件" + std::to_string(i) + ".txt", i % 12);
        list.setCellText(row, 1, std::to_string(i % 977));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    lumaro::ui::qt::WindowSystem windows;
    lumaro::ui::MainWindow& mw = windows.mainWindow();
    mw.window.sizeChanged.subscribe(
        [&mw](int w, int h) { lumaro::frame::layoutMainWindow(mw, w, h); });
    mw.window.open();
    mw.上传文件框.copyImagesFrom(mw.远程文件框);
    settle();

    Timings empty;
    Timings full;
    for (int round = 0; round < kRounds; ++round) {
        measure(windows, empty);
        fill(mw.上传文件框);
        fill(mw.远程文件框);
        settle();
        if (mw.上传文件框.rowCount() != kRows || mw.远程文件框.rowCount() != kRows) {
            std::fprintf(stderr, "rows lost\n");
            return 1;
        }
        measure(windows, full);
        mw.上传文件框.clear();
        mw.远程文件框.clear();
        settle();
    }

    const double emptyResize = median(empty.resize);
    const double fullResize = median(full.resize);
    const double emptyLayout = median(empty.layout);
    const double fullLayout = median(full.layout);
    std::printf("passes: %d of each (medians, CPU time of the window's thread)\n",
                kRounds * kPassesPerRound);
    std::printf("resize pass, both lists empty:      %8.3f ms\n", emptyResize);
    std::printf("resize pass, %d rows in each:   %8.3f ms   ratio %.2fx\n", kRows, fullResize,
                fullResize / emptyResize);
    std::printf("layout handler alone, lists empty:  %8.3f ms\n", emptyLayout);
    std::printf("layout handler alone, lists full:   %8.3f ms   ratio %.2fx\n", fullLayout,
                fullLayout / emptyLayout);
    std::printf("goal, resize pass with full lists at most 2x: %s\n",
                fullResize <= 2 * emptyResize ? "met" : "NOT met");
    windows.shutdown();
    return 0;
}
