#pragma once
// The order in which a person expects names in a list: digit runs by their value ("file2"
// before "file10"), ASCII letters without regard to case, ASCII before other characters, and
// runs of other characters (Chinese) by the Chinese collation of the C library (pinyin) when a
// zh_CN locale is installed, else by Unicode code point. Names that compare equal this way are
// put in byte order, so the order is total and the same on every run.
//
// Texts are GB18030. Pure apart from loading the locale once; thread-safe.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::text {

// How runs of non-ASCII characters compare.
enum class HanziOrder {
    Pinyin,     // the zh_CN collation of the C library
    CodePoint,  // Unicode code points
};

// Pinyin when the C library has a zh_CN locale with its collation, otherwise CodePoint.
HanziOrder availableHanziOrder();

// A name prepared for comparison; building it once per name keeps a sort of 100 000 names
// from converting texts in every comparison.
class NameKey {
public:
    NameKey() = default;
    NameKey(std::string_view name, HanziOrder order);
    explicit NameKey(std::string_view name) : NameKey(name, availableHanziOrder()) {}

    // <0, 0 or >0 as this name comes before, with or after `other`.
    int compare(const NameKey& other) const;
    bool operator<(const NameKey& other) const { return compare(other) < 0; }

private:
    enum class Kind { Char, Digits, Other };
    struct Token {
        Kind kind;
        unsigned char lead;  // what the token weighs against a token of another kind
        std::string value;   // Digits: without leading zeros; Other: the collation key
    };
    std::vector<Token> m_tokens;
    std::string m_bytes;
};

// True when `a` comes before `b` in the order above.
bool nameLess(std::string_view a, std::string_view b, HanziOrder order);

// Indices of `names` in the order above (stable for names with equal bytes).
std::vector<std::size_t> nameOrder(const std::vector<std::string>& names, HanziOrder order);
std::vector<std::size_t> nameOrder(const std::vector<std::string>& names);

}  // namespace lumaro::text
