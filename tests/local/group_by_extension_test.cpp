#include "local/group_by_extension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/text/gb_text.h"

namespace lumaro::local {
namespace {

using Names = std::vector<std::string>;

// The grouping passes exactly as written, swaps and all (n × groups steps), with the key
// compared the plain way: the text after the last "." or "无", equal ignoring ASCII case.
Names groupByPasses(Names names) {
    auto key = [](const std::string& name) {
        const int dot = text::findLastChar(name, '.');
        return dot == -1 ? std::string("无") : name.substr(static_cast<std::size_t>(dot));
    };
    auto sameKey = [&](const std::string& a, const std::string& b) {
        return text::equalsIgnoreCase(key(a), key(b));
    };
    const std::size_t n = names.size();
    std::size_t h = 1;  // 1-based, as the passes are written
    while (h < n) {
        std::size_t k = 0;
        for (std::size_t j = h + 1; j <= n; ++j) {
            if (sameKey(names[j - 1], names[h - 1])) {
                if (k != 0) {
                    std::swap(names[k - 1], names[j - 1]);
                    ++k;
                }
            } else if (k == 0) {
                k = j;
            }
        }
        h = k != 0 ? k : h + 1;
    }
    return names;
}

TEST(GroupByExtension, TheExamplesAndTheKeyRules) {
    const struct {
        Names in;
        Names out;
    } cases[] = {
        {{"a.txt", "b.doc", "c.jpg", "d.txt"}, {"a.txt", "d.txt", "c.jpg", "b.doc"}},
        {{"a.txt", "b.doc", "c.jpg", "d.doc"}, {"a.txt", "b.doc", "d.doc", "c.jpg"}},
        {{"x.txt", "y.doc", "z.txt"}, {"x.txt", "z.txt", "y.doc"}},
        // A swap moves a name of another group behind its fellows: c.doc now precedes b.doc.
        {{"a.txt", "b.doc", "c.doc", "d.txt", "e.doc"},
         {"a.txt", "d.txt", "c.doc", "b.doc", "e.doc"}},
        // Names without a dot are one group; letter case does not split a group.
        {{"README", "a.c", "LICENSE", "b.C"}, {"README", "LICENSE", "a.c", "b.C"}},
        {{"A.TXT", "x.doc", "b.txt"}, {"A.TXT", "b.txt", "x.doc"}},
        // Only the last "." counts; a name ending in "." has the empty key, not "无".
        {{"a.tar.gz", "b.gz", "c.tar", "d.", "e", "f."},
         {"a.tar.gz", "b.gz", "c.tar", "d.", "f.", "e"}},
        // A literal extension "无" joins the names without a dot.
        {{"a", "b.txt", "c.无"}, {"a", "c.无", "b.txt"}},
        // Trail bytes are never folded: 81 41 and 81 61 are two characters, not 'A' and 'a'.
        {{"1.\x81\x41", "2.txt", "3.\x81\x61", "4.\x81\x41"},
         {"1.\x81\x41", "4.\x81\x41", "3.\x81\x61", "2.txt"}},
        {{}, {}},
        {{"one.txt"}, {"one.txt"}},
        {{"b.doc", "a.txt"}, {"b.doc", "a.txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupByExtension(c.in), c.out);
        EXPECT_EQ(groupByPasses(c.in), c.out) << "the transcription itself";
    }
    EXPECT_EQ(extensionKey("Photo.JPG"), "jpg");
    EXPECT_EQ(extensionKey("README"), "无");
    EXPECT_EQ(extensionKey("d."), "");
    EXPECT_EQ(extensionKey("x.\x81\x41Z"), "\x81\x41z");  // the trail byte stays 'A'
}

// A random name built from pieces that stress the key rules.
std::string randomName(std::mt19937& random, const std::vector<std::string>& keys) {
    static const char* const stems[] = {"a", "B", "文件", "x.y", "\x81\x41", "", "数据.备份"};
    std::string name = stems[random() % std::size(stems)];
    const std::string& key = keys[random() % keys.size()];
    if (key != "(none)") {
        name += "." + key;
    }
    return name;
}

std::vector<std::string> randomKeys(std::mt19937& random, std::size_t count) {
    static const char* const pieces[] = {"t", "T", "x", "X", "文", "\x81\x41", "\x81\x61", "1"};
    std::vector<std::string> keys{"(none)"};
    while (keys.size() < count) {
        std::string key;
        for (std::size_t len = 1 + random() % 3; len > 0; --len) {
            key += pieces[random() % std::size(pieces)];
        }
        keys.push_back(key);
    }
    return keys;
}

TEST(GroupByExtension, GivesExactlyThePassesOrderOnRandomLists) {
    std::mt19937 random(20240611);  // fixed seed
    for (int round = 0; round < 3000; ++round) {
        const std::size_t keyCount = 1 + random() % (round % 3 == 0 ? 40 : 6);
        const std::vector<std::string> keys = randomKeys(random, keyCount);
        Names names(random() % 50);
        for (std::string& name : names) {
            name = randomName(random, keys);
        }
        ASSERT_EQ(groupByExtension(names), groupByPasses(names)) << "round " << round;
    }
}

TEST(GroupByExtension, GivesExactlyThePassesOrderWithManyDistinctKeys) {
    std::mt19937 random(7);
    for (const std::size_t distinct : {200u, 1000u, 3000u}) {
        Names names(3000);
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i] = "f" + std::to_string(i) + ".k" + std::to_string(random() % distinct);
            if (random() % 4 == 0) {
                names[i] = text::asciiUpper(names[i]);
            }
        }
        ASSERT_EQ(groupByExtension(names), groupByPasses(names)) << distinct << " keys";
    }
}

TEST(GroupByExtension, EveryGroupEndsUpTogether) {
    std::mt19937 random(99);
    Names names(20000);
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = "n" + std::to_string(i) + ".e" + std::to_string(random() % 5000);
    }
    const Names grouped = groupByExtension(names);
    ASSERT_EQ(grouped.size(), names.size());
    std::set<std::string> finished;
    for (std::size_t i = 1; i < grouped.size(); ++i) {
        const std::string before = extensionKey(grouped[i - 1]);
        const std::string key = extensionKey(grouped[i]);
        if (key != before) {
            finished.insert(before);
            ASSERT_EQ(finished.count(key), 0u) << "group " << key << " split at " << i;
        }
    }
    Names sortedIn = names;
    Names sortedOut = grouped;
    std::sort(sortedIn.begin(), sortedIn.end());
    std::sort(sortedOut.begin(), sortedOut.end());
    EXPECT_EQ(sortedIn, sortedOut);
}

}  // namespace
}  // namespace lumaro::local
