/*
 * Checks that collectionOrder, followed by the listing's later steps, puts names in the order the
 * listing shows. A helper replays those steps: it takes the names in collection order, emits the
 * directories from the last collected to the first, then passes the files, still in collected
 * order, to groupByExtension. Each case gives names as the file system yields them, their
 * directory flags and the expected display, all under code-point ordering of Hanzi.
 */
#include "local/collection_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local/group_by_extension.h"

namespace lumaro::local {
namespace {

using Names = std::vector<std::string>;

// What the listing shows for entries collected in collection order: the directories walked
// from the last collected to the first, then the files grouped by extension.
Names shownAfterTheListingsSteps(const Names& names, const std::vector<bool>& isDirectory) {
    Names collected;
    std::vector<bool> flags;
    for (const std::size_t i : collectionOrder(names, isDirectory, text::HanziOrder::CodePoint)) {
        collected.push_back(names[i]);
        flags.push_back(isDirectory[i]);
    }
    Names shown;
    Names files;
    // Counting down with i-- > 0 visits the last collected entry first and stops after index 0
    // without wrapping the unsigned index; since the cases expect directories ascending,
    // collectionOrder has to yield them descending.
    for (std::size_t i = collected.size(); i-- > 0;) {
        if (flags[i]) {
            shown.push_back(collected[i]);
        }
    }
    for (std::size_t i = 0; i < collected.size(); ++i) {
        if (!flags[i]) {
            files.push_back(collected[i]);
        }
    }
    // Groups come out in the order of their first name in collected order, which is why the third
    // case shows the doc group before the txt and jpg groups.
    for (const std::string& file : groupByExtension(files)) {
        shown.push_back(file);
    }
    return shown;
}

TEST(CollectionOrderTest, TheListingsStepsShowNamesInOrder) {
    struct Case {
        const char* what;
        Names names;  // as the file system yields them
        std::vector<bool> isDirectory;
        Names shown;
    };
    const Case cases[] = {
        {"hash order of numbered files",
         {"file0712.txt", "file0041.txt", "file1933.txt", "file2.txt", "file10.txt"},
         {false, false, false, false, false},
         {"file2.txt", "file10.txt", "file0041.txt", "file0712.txt", "file1933.txt"}},
        {"directories by name, before the files",
         {"b.txt", "dir10", "Dir2", "a.txt", "dir1", "中文"},
         {false, true, true, false, true, true},
         {"dir1", "Dir2", "dir10", "中文", "a.txt", "b.txt"}},
        {"files by name within each extension group, groups by their first name",
         {"z.txt", "b.doc", "A.TXT", "c.jpg", "a.doc", "m.txt"},
         {false, false, false, false, false, false},
         {"a.doc", "b.doc", "A.TXT", "m.txt", "z.txt", "c.jpg"}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownAfterTheListingsSteps(c.names, c.isDirectory), c.shown) << c.what;
    }
}

}  // namespace
}  // namespace lumaro::local
