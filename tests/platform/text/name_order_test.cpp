/*
 * Checks that nameOrder returns indices that sort file names naturally: digit runs compare by
 * value, letter case is ignored with upper before lower as the tie-break, ASCII comes before
 * Chinese, and Chinese compares by code point or, where the locale allows, by pinyin. Each case
 * lists names already in the expected order; sortedNames reverses them, applies the returned
 * indices, and the result must equal the list again. availableHanziOrder decides whether the
 * pinyin test runs or is skipped.
 */
#include "platform/text/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumaro::text {
namespace {

using Names = std::vector<std::string>;

// Reads the result of nameOrder as a permutation: each returned index picks one name from the
// reversed input, so the output follows the order of the indices.
Names sortedNames(Names names, HanziOrder order) {
    // From the reverse, so that no case passes by keeping the order it was given.
    std::reverse(names.begin(), names.end());
    Names sorted;
    for (const std::size_t i : nameOrder(names, order)) {
        sorted.push_back(names[i]);
    }
    return sorted;
}

struct Case {
    const char* what;
    Names expected;
};

// Orders that do not depend on how Chinese characters compare.
const Case kEitherOrder[] = {
    {"digit runs by value", {"File1", "file02", "file2", "file10", "file0041", "file0712"}},
    {"letter case ignored, then upper before lower", {"A.txt", "a.txt", "B.txt", "b.txt"}},
    {"a shorter name before its longer forms", {"x", "x.txt", "x1", "xa"}},
    {"digits before letters, ASCII before Chinese", {"2a", "a2", "zeta.txt", "中文.txt"}},
    {"numbers longer than any integer", {"v99", "v123456789012345678901"}},
    {"Chinese then digits by value", {"报告2.doc", "报告10.doc"}},
};

TEST(NameOrderTest, NaturalCaseIgnoredAsciiFirst) {
    // Cases in kEitherOrder must hold under both orderings, so they run with CodePoint and with
    // whatever the system offers; when that is CodePoint too, they simply run twice.
    for (const HanziOrder order : {HanziOrder::CodePoint, availableHanziOrder()}) {
        for (const Case& c : kEitherOrder) {
            EXPECT_EQ(sortedNames(c.expected, order), c.expected) << c.what;
        }
    }
}

TEST(NameOrderTest, ChineseByCodePointWithoutTheLocale) {
    // The list is in ascending Unicode code point order, with the four-byte character last as the
    // largest; it is not pinyin order.
    const Names expected{"中国",
                         "北京",
                         "张三",
                         "报告",
                         "文件",
                         "阿姨",
                         "\x95\x32\x82\x36"};  // U+20000, four bytes in GB18030
    EXPECT_EQ(sortedNames(expected, HanziOrder::CodePoint), expected);
}

TEST(NameOrderTest, ChineseByPinyinWhereTheLocaleKnowsIt) {
    // Pinyin order can only be checked when availableHanziOrder reports it, so the test is skipped
    // rather than failed elsewhere.
    if (availableHanziOrder() != HanziOrder::Pinyin) {
        GTEST_SKIP() << "no zh_CN.UTF-8 locale (scripts/setup generates it)";
    }
    const Names expected{"阿姨", "报告", "北京", "文件", "张三", "中国", "中文"};
    EXPECT_EQ(sortedNames(expected, HanziOrder::Pinyin), expected);
}

}  // namespace
}  // namespace lumaro::text
