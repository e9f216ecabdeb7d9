#include "local/local_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumaro::local {
namespace {

using Items = std::vector<std::string>;

Items numberedItems(int count) {
    Items items;
    for (int i = 1; i <= count; ++i) {
        items.push_back("/d" + std::to_string(i));
    }
    return items;
}

TEST(ComposeHistory, CurrentFirstThenTheFirstElevenItemsExceptItself) {
    const struct {
        std::string current;
        Items items;
        std::string value;
        bool found;
    } cases[] = {
        {"/a", {}, "/a", false},
        {"/a", {"/a"}, "/a", true},
        {"/b", {"/a", "/b", "/c"}, "/b,/a,/c", true},
        {"/x", {"/a", "/b"}, "/x,/a,/b", false},
        // Compared byte for byte: another spelling of the same directory is another item.
        {"/a/", {"/a", "/A"}, "/a/,/a,/A", false},
        {"", {"/a"}, ",/a", false},
        {"/d5", numberedItems(13), "/d5,/d1,/d2,/d3,/d4,/d6,/d7,/d8,/d9,/d10,/d11", true},
        // Item 13 lies beyond the eleven examined: written first and not found.
        {"/d13", numberedItems(13), "/d13,/d1,/d2,/d3,/d4,/d5,/d6,/d7,/d8,/d9,/d10,/d11", false},
        {"/d12", numberedItems(12), "/d12,/d1,/d2,/d3,/d4,/d5,/d6,/d7,/d8,/d9,/d10,/d11", false},
        {"/d11", numberedItems(11), "/d11,/d1,/d2,/d3,/d4,/d5,/d6,/d7,/d8,/d9,/d10", true},
    };
    for (const auto& c : cases) {
        const HistoryRecord record = composeHistory(c.current, c.items);
        EXPECT_EQ(record.value, c.value) << c.current;
        EXPECT_EQ(record.found, c.found) << c.current;
    }
}

TEST(SplitHistory, EmptyPiecesCountButAreNoDirectories) {
    const struct {
        std::string value;
        Items directories;
        bool anyPiece;
    } cases[] = {
        {"", {}, false},
        {"/a", {"/a"}, true},
        {",/d/a,,/c/b", {"/d/a", "/c/b"}, true},
        {",", {}, true},
        {",,,", {}, true},
        {"/a,", {"/a"}, true},
        {"/中文,/数据", {"/中文", "/数据"}, true},
        {"/a,b,c", {"/a", "b", "c"}, true},  // a "," inside a path splits it: no escaping
    };
    for (const auto& c : cases) {
        const HistoryPieces pieces = splitHistory(c.value);
        EXPECT_EQ(pieces.directories, c.directories) << c.value;
        EXPECT_EQ(pieces.anyPiece, c.anyPiece) << c.value;
    }
    const HistoryPieces commas = splitHistory(std::string(10000, ','));
    EXPECT_TRUE(commas.anyPiece);
    EXPECT_TRUE(commas.directories.empty());
}

}  // namespace
}  // namespace lumaro::local
