// Sizes as listings print them, and the bounds where a number stops being a size.

#include "platform/ftp_session/list_tokens.h"

#include <gtest/gtest.h>

namespace lumaro::ftp_session::list_format {
namespace {

struct SizeCase {
    const char* text;
    std::optional<std::uint64_t> bytes;
};

TEST(ListTokens, SizesWithUnits) {
    // Units count in powers of 1024, as traced: 33.5k is 33.5 × 1024 = 34304, and 16383P is 2^64 −
    // 2^50, the largest whole number of petabytes that fits, so 16384P, which is exactly 2^64,
    // does not.
    const SizeCase cases[] = {
        {"33.5k", 34304},
        {"2M", 2097152},
        {"1.5G", 1610612736ull},
        {"2KB", 2048},
        {"512B", 512},
        {"1T", 1099511627776ull},
        {"16383P", 18445618173802708992ull},
        {"16384P", std::nullopt},  // beyond 64 bits
        {"512", std::nullopt},     // no unit: a plain number, read elsewhere
        {"1.5", std::nullopt},
        {"1.5B", std::nullopt},
        {"k", std::nullopt},
        {"2X", std::nullopt},
        {"2MBytes", std::nullopt},
    };
    for (const SizeCase& c : cases) {
        // The input text is streamed beside a failure so the failing case can be told apart.
        EXPECT_EQ(parseUnitSize(c.text), c.bytes) << c.text;
    }
}

TEST(ListTokens, NumbersWithThousandsSeparators) {
    // Every group after the first must hold exactly three digits, with one separator throughout:
    // "1,23" and "1,2345" break the group size, "1,234.567" mixes separators, "1234,567" has too
    // long a lead group, and 18,446,744,073,709,551,615 is the largest value kept.
    const SizeCase cases[] = {
        {"9,730", 9730},
        {"1,234,567", 1234567},
        {"1.234.567", 1234567},
        {"18,446,744,073,709,551,615", 18446744073709551615ull},
        {"18,446,744,073,709,551,616", std::nullopt},
        {"1234", 1234},
        {"1,23", std::nullopt},
        {"1,2345", std::nullopt},
        {"1,234.567", std::nullopt},
        {"1234,567", std::nullopt},
        {",123", std::nullopt},
        {"", std::nullopt},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(parseGroupedDecimal(c.text), c.bytes) << c.text;
    }
}

TEST(ListTokens, TokensKeepTheirPlaceInTheLine) {
    // Tokens are counted from zero, so index 1 is "bb" and index 4 lies past the last token and
    // reads as empty.
    LineTokens tokens("  a\tbb   c  d ");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens.text(1), "bb");
    EXPECT_EQ(tokens.text(4), "");
    // After "bb" come three blanks: afterOneBlank skips just one and keeps "  c  d ", while
    // afterBlanks skips all three; after the last token only one blank remains, so
    // afterOneBlank(3) is empty.
    EXPECT_EQ(tokens.afterOneBlank(1), "  c  d ");
    EXPECT_EQ(tokens.afterBlanks(1), "c  d ");
    EXPECT_EQ(tokens.afterOneBlank(3), "");
}

}  // namespace
}  // namespace lumaro::ftp_session::list_format
