// The pure decisions of the server-management window, by tables.
#include "profiles/server_list_rules.h"

#include <gtest/gtest.h>

namespace lumaro::profiles {
namespace {

TEST(ServerListRules, LegacyNamesAreEveryThirdPieceFromTheFirst) {
    struct Case {
        std::string list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {}},
        {"甲", {"甲"}},
        {"甲|1.2.3.4|21|乙|h|21|丙", {"甲", "乙", "丙"}},
        {"a|b|c|d|e|f|g|h", {"a", "d", "g"}},
        {"a|b|c|", {"a"}},       // a separator at the end adds no piece
        {"a|b|c||", {"a", ""}},  // an empty piece between two separators counts
        {"||||", {"", ""}},
        {"|x|y|z", {"", "z"}},
        {"\xB1\x7C|x|y|z", {"\xB1\x7C", "z"}},  // "|" as a trail byte separates nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(legacyServerNames(c.list), c.names);
    }
}

TEST(ServerListRules, RememberedSelectionIsClampedToTheList) {
    struct Case {
        std::string remembered;
        int count;
        int selected;
    };
    const Case cases[] = {
        {"-1", 3, -1},
        {"0", 3, 0},
        {"2", 3, 2},
        {"5", 3, 2},
        {"", 3, 0},
        {"abc", 3, 0},
        {"1abc", 3, 1},
        {" 1", 3, 1},
        {"-7", 3, -1},
        {"0", 0, -1},
        {"5", 0, -1},
        {"", 0, -1},
        {"99999999999999999999", 4, 3},
        {"-99999999999999999999", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.remembered + "\" of " + std::to_string(c.count));
        EXPECT_EQ(rememberedSelection(c.remembered, c.count), c.selected);
    }
}

}  // namespace
}  // namespace lumaro::profiles
