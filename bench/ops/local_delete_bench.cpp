// The local delete of a big tree: deleteLocalTree on 100 000 files in 100 folders against
// `rm -rf` of the same tree, made afresh before every run. Prints medians and the ratio;
// never fails. On a disk the figures follow the disk (and are slow); in a memory file system
// such as /dev/shm they show the work each side does.
//   bench_local_delete [runs] [work directory]     (defaults: 5, the temporary directory)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "local/local_tree_delete.h"

namespace {

using lumaro::bench::Clock;
using lumaro::bench::median;
using lumaro::bench::millisSince;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// kFolders folders of kFilesPerFolder small files each, below `root`.
void makeTree(const std::string& root) {
    ::mkdir(root.c_str(), 0755);
    for (int d = 0; d < kFolders; ++d) {
        const std::string folder = root + "/folder" + std::to_string(d);
        ::mkdir(folder.c_str(), 0755);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const std::string file = folder + "/file" + std::to_string(f) + ".txt";
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "x", 1);
                ::close(fd);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const std::string tree = base + "/lumaro-bench-local-delete-tree";
    std::filesystem::remove_all(tree);
    std::vector<double> ours, peer;
    bool allGone = true;
    for (int run = 0; run < runs; ++run) {
        makeTree(tree);
        auto start = Clock::now();
        if (std::system(("rm -rf '" + tree + "'").c_str()) != 0) {
            std::fprintf(stderr, "rm -rf failed\n");
        }
        peer.push_back(millisSince(start));

        makeTree(tree);
        start = Clock::now();
        const bool deleted = lumaro::local::deleteLocalTree(tree);
        ours.push_back(millisSince(start));
        allGone = allGone && deleted && !std::filesystem::exists(tree);
    }
    std::printf("files: %d in %d folders under %s, runs: %d (medians)\n",
                kFolders * kFilesPerFolder, kFolders, base.c_str(), runs);
    std::printf("rm -rf (peer):       %9.1f ms\n", median(peer));
    std::printf("deleteLocalTree:     %9.1f ms   ratio %.2fx%s\n", median(ours),
                median(ours) / median(peer), allGone ? "" : "   (the tree was NOT all gone)");
    return 0;
}
