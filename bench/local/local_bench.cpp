// The local listing of a big folder, against plain baselines measured in the same run.
//
//  (a) listLocalDirectory of a folder of 100 000 files with 50 000 distinct extensions into
//      the Qt list view (offscreen), against a plain readdir + stat of the same folder; also the
//      time until the view holds every row, the same listing with the desktop's icon drawing
//      left out (to show what the icons cost), and iconIndexFor alone on every file.
//  (b) groupByExtension alone against std::stable_sort of the same names by their key.
//
// Prints medians and ratios; never fails on a goal.
//   bench_local [file count] [work directory]      (defaults: 100000, the temporary directory)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "bench/support/measure.h"
#include "bench/support/qt_pump.h"
#include "icons/file_icons.h"
#include "local/group_by_extension.h"
#include "local/local_browser.h"
#include "platform/filesystem/file_operations.h"
#include "ui/qt/window_system.h"

namespace {

using lumaro::bench::Clock;
using lumaro::bench::median;
using lumaro::bench::millisSince;
using lumaro::bench::pumpUntil;

// `count` empty files; extension number i % distinct, handed out in a shuffled order so that
// every extension appears count / distinct times, spread over the folder.
std::vector<std::string> makeFolder(const std::string& dir, int count, int distinct) {
    std::vector<int> extension(static_cast<std::size_t>(count));
    std::iota(extension.begin(), extension.end(), 0);
    std::mt19937 random(20240611);  // fixed seed: the same folder every run
    std::shuffle(extension.begin(), extension.end(), random);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        names.push_back("f" + std::to_string(i) + ".x" +
                        std::to_string(extension[static_cast<std::size_t>(i)] % distinct));
        const std::string path = dir + "/" + names.back();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return names;
}

// The plain baseline: every name of the folder and a stat of each.
long long readdirAndStat(const std::string& dir) {
    long long checksum = 0;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* entry = ::readdir(d)) {
        struct stat st {};
        const std::string path = dir + "/" + entry->d_name;
        checksum += ::stat(path.c_str(), &st) == 0 ? st.st_size + 1 : 0;
    }
    ::closedir(d);
    return checksum;
}

struct ListingFigures {
    double listed;  // listLocalDirectory returned
    double shown;   // the view holds every row
};

ListingFigures timeListing(lumaro::local::LocalBrowser& browser, lumaro::ui::qt::ListView& list,
                           int expectedRows) {
    const auto start = Clock::now();
    browser.listLocalDirectory();
    const double listed = millisSince(start);
    QAbstractItemModel* model = list.widget()->model();
    pumpUntil([&] { return model->rowCount() == expectedRows; });
    return {listed, millisSince(start)};
}

std::vector<std::size_t> stableSortByKey(const std::vector<std::string>& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) {
        keys.push_back(lumaro::local::extensionKey(name));
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int distinct = std::max(1, count / 2);
    const std::string work = argc > 2 ? argv[2] : lumaro::filesystem::temporaryDirectory();
    std::string pattern = work + "/lumaro_bench_local_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string top = pattern;
    const std::string dir = top + "/files";
    const std::string temp = top + "/temp";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir(temp.c_str(), 0755);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("building %d files with %d distinct extensions in %s ...\n", count, distinct,
                dir.c_str());
    const std::vector<std::string> names = makeFolder(dir, count, distinct);

    lumaro::ui::qt::WindowSystem windows;
    lumaro::ui::MainWindow& mw = windows.mainWindow();
    mw.window.open();
    QCoreApplication::processEvents();
    mw.上传文件框.copyImagesFrom(mw.远程文件框);
    const lumaro::app::SettingsFile settings(top);
    lumaro::icons::FileIcons icons(mw.上传文件框, temp);
    lumaro::icons::IconServices withoutDrawing = lumaro::icons::shellIconServices();
    withoutDrawing.renderIconBmp32OnBlack = nullptr;  // files outside the table get picture 5
    lumaro::icons::FileIcons plainIcons(mw.上传文件框, temp, withoutDrawing);
    const lumaro::app::HiddenNames hiddenNames;
    auto browserWith = [&](lumaro::icons::FileIcons& iconLookup) {
        return lumaro::local::LocalBrowser(
            lumaro::local::LocalBrowserDeps{mw.本地目录框, mw.上传文件框, mw.dialogs, settings,
                                            iconLookup, [](const std::string&) {}, hiddenNames});
    };
    lumaro::local::LocalBrowser browser = browserWith(icons);
    lumaro::local::LocalBrowser browserNoDrawing = browserWith(plainIcons);
    mw.本地目录框.setText(dir);

    constexpr int kRounds = 3;
    long long checksum = 0;
    std::vector<double> plain, listed, shown, listedNoDrawing, iconsAlone;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        checksum += readdirAndStat(dir);
        plain.push_back(millisSince(start));

        const ListingFigures full = timeListing(browser, windows.main.上传文件框, count);
        listed.push_back(full.listed);
        shown.push_back(full.shown);
        listedNoDrawing.push_back(
            timeListing(browserNoDrawing, windows.main.上传文件框, count).listed);

        start = Clock::now();
        for (const std::string& name : names) {
            checksum += icons.iconIndexFor(dir + "/" + name, false);
        }
        iconsAlone.push_back(millisSince(start));
    }
    if (mw.上传文件框.rowCount() != count) {
        std::fprintf(stderr, "the list holds %d rows, not %d\n", mw.上传文件框.rowCount(), count);
        return 1;
    }

    std::vector<double> grouped, sorted;
    for (int round = 0; round < 15; ++round) {
        auto start = Clock::now();
        checksum += static_cast<long long>(lumaro::local::groupByExtension(names).size());
        grouped.push_back(millisSince(start));
        start = Clock::now();
        checksum += static_cast<long long>(stableSortByKey(names).front());
        sorted.push_back(millisSince(start));
    }

    const double base = median(plain);
    std::printf("\n(a) listing %d files into the Qt list view (medians of %d)\n", count, kRounds);
    std::printf("readdir + stat of every entry:           %9.1f ms\n", base);
    std::printf("listLocalDirectory:                      %9.1f ms   ratio %.1fx\n", median(listed),
                median(listed) / base);
    std::printf("  ... until the view has every row:      %9.1f ms   ratio %.1fx\n", median(shown),
                median(shown) / base);
    std::printf("  ... without drawing desktop icons:     %9.1f ms   ratio %.1fx\n",
                median(listedNoDrawing), median(listedNoDrawing) / base);
    std::printf("iconIndexFor alone, every file:          %9.1f ms   (%.1f us a file)\n",
                median(iconsAlone), 1000.0 * median(iconsAlone) / count);
    std::printf("icon list: %d images\n", mw.上传文件框.imageCount());
    std::printf("goal, listing under 10x:                 %s\n",
                verdict(median(listed) / base < 10.0));

    std::printf("\n(b) grouping %d names by extension (medians of 15)\n", count);
    std::printf("std::stable_sort by key:                 %9.2f ms\n", median(sorted));
    std::printf("groupByExtension:                        %9.2f ms   ratio %.2fx\n",
                median(grouped), median(grouped) / median(sorted));
    std::printf("goal, grouping at most 3x:               %s\n",
                verdict(median(grouped) / median(sorted) <= 3.0));
    std::printf("(checksum %lld)\n", checksum);

    windows.shutdown();
    std::system(("rm -rf '" + top + "'").c_str());
    return 0;
}
