// A worker thread fills 远程文件框 with 100 000 rows the way a listing does (append the row with
// its icon, set the size cell), through the Qt binding on the offscreen platform, against filling
// a plain std::vector with the same rows. Prints medians, ratios and peak memory.
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/measure.h"
#include "bench/support/qt_pump.h"
#include "platform/text/number_format.h"
#include "ui/qt/window_system.h"

namespace {

using lumaro::bench::Clock;
using lumaro::bench::median;
using lumaro::bench::millisSince;
using lumaro::bench::peakRssKb;
using lumaro::bench::pumpUntil;

// The row count of every fill; each run must end with exactly this many rows, in the vector and in
// the view, or main returns 1.
constexpr int kRows = 100000;
// Each printed figure is the median of these 15 runs, so a single slow run (a first allocation, a
// scheduler pause) does not set it.
constexpr int kRuns = 15;

// The baseline's row holds the same three things a list row gets: the name, the size text and the
// icon index, which is 7 in both fills.
struct PlainRow {
    std::string name;
    std::string size;
    int icon;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Names and size texts are built before any timing, so neither fill pays for formatting; row i
    // gets the size i × 1000 + 7 bytes (row 2: 2007), widened to 64 bits before the multiply.
    std::vector<std::string> names;
    std::vector<std::string> sizes;
    for (int i = 0; i < kRows; ++i) {
        names.push_back("文件" + lumaro::text::formatInteger(i) + ".txt");
        sizes.push_back(lumaro::text::kilobytesRounded(static_cast<std::int64_t>(i) * 1000 + 7));
    }

    // Baseline: the same rows into a plain vector.
    // Like the list, the vector keeps its capacity from one run to the next.
    std::vector<double> plain;
    std::vector<PlainRow> rows;
    for (int run = 0; run < kRuns; ++run) {
        // clear() keeps the vector's capacity, so from the second run on push_back no longer
        // reallocates.
        rows.clear();
        const auto start = Clock::now();
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(
                {names[static_cast<std::size_t>(i)], sizes[static_cast<std::size_t>(i)], 7});
        }
        plain.push_back(millisSince(start));
        if (rows.size() != static_cast<std::size_t>(kRows)) {
            return 1;
        }
    }

    lumaro::ui::qt::WindowSystem windows;
    lumaro::ui::MainWindow& mw = windows.mainWindow();
    mw.window.open();
    // Handles the events of opening the window before the memory baseline is read.
    QCoreApplication::processEvents();
    // Peak resident memory before any fill; the growth of this high-water mark after the fills is
    // reported as the rows' memory.
    const long rssBefore = peakRssKb();

    std::vector<double> written;
    std::vector<double> shown;
    // The Qt model behind the widget, read on the user-interface thread: its row count is what the
    // view really holds, not just what the worker has asked for.
    QAbstractItemModel* model = windows.main.远程文件框.widget()->model();
    for (int run = 0; run < kRuns; ++run) {
        mw.远程文件框.clear();
        // Waits until the previous run's rows are gone from the view, so they do not count toward
        // this run's figures.
        pumpUntil([&] { return model->rowCount() == 0; });
        std::atomic<bool> done{false};
        // Written by the worker and read only after join(), which orders the two.
        double writeMs = 0;
        const auto start = Clock::now();
        // The rows are added off the user-interface thread, as a listing worker adds them, so the
        // binding has to carry every call over to the view.
        std::thread worker([&] {
            lumaro::ui::ListView& list = mw.远程文件框;
            for (int i = 0; i < kRows; ++i) {
                const int row = list.addRow(names[static_cast<std::size_t>(i)], 7);
                list.setCellText(row, 1, sizes[static_cast<std::size_t>(i)]);
            }
            // Times only how long the worker's own calls took to return, not how long the view
            // took to receive their rows.
            writeMs = millisSince(start);
            done = true;
        });
        // The user-interface thread keeps its loop turning, as the program's would.
        pumpUntil([&] { return done.load() && model->rowCount() == kRows; });
        shown.push_back(millisSince(start));
        worker.join();
        written.push_back(writeMs);
        // Checking the last row's size cell catches updates that were lost or landed on the wrong
        // row, not only a short row count.
        if (mw.远程文件框.rowCount() != kRows ||
            mw.远程文件框.cellText(kRows - 1, 1) != sizes.back()) {
            std::fprintf(stderr, "rows lost\n");
            return 1;
        }
    }
    const long rssAfter = peakRssKb();

    // Both ratios are taken against the median baseline; for example, with a 2 ms baseline and a
    // 15 ms worker fill the ratio is 7.50x, which meets the 10x goal.
    const double base = median(plain);
    std::printf("rows: %d, runs: %d (medians)\n", kRows, kRuns);
    std::printf("plain std::vector fill:        %8.2f ms\n", base);
    std::printf("worker fill through the layer: %8.2f ms   ratio %.2fx\n", median(written),
                median(written) / base);
    std::printf("until the view has every row:  %8.2f ms   ratio %.2fx\n", median(shown),
                median(shown) / base);
    std::printf("peak RSS: %.1f MB with the window open, %.1f MB after the fills (rows: %.1f MB)\n",
                rssBefore / 1024.0, rssAfter / 1024.0, (rssAfter - rssBefore) / 1024.0);
    // Kilobytes of peak growth turned into MB; for example, a growth of 51200 KB gives 50.0 MB,
    // under the 100 MB goal.
    const double rowsMb = (rssAfter - rssBefore) / 1024.0;
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("goal, worker fill under 10x:           %s\n",
                verdict(median(written) / base < 10.0));
    std::printf("goal, every row in the view under 10x: %s\n",
                verdict(median(shown) / base < 10.0));
    std::printf("goal, rows under 100 MB:               %s\n", verdict(rowsMb < 100.0));
    // The window system is shut down before main returns.
    windows.shutdown();
    return 0;
}
