#pragma once
// Which encoding a name's bytes on the FTP wire can be in, and its text in each. Servers that
// do not speak UTF-8 by agreement hold whatever their clients wrote: UTF-8 names from newer
// clients beside GBK names from older ones, sometimes in one folder. Pure functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumaro::ftp_session {

enum class NameEncoding { Unknown, Utf8, Gbk };

// What a name's bytes can be read as.
enum class NameBytes {
    Ascii,     // the same in every encoding
    Utf8Only,  // valid UTF-8, not valid GB18030
    GbOnly,    // valid GB18030, not valid UTF-8
    Both,      // valid in both: mostly real UTF-8 names, sometimes short GBK ones
    Neither,   // valid in neither
};
NameBytes classifyName(std::string_view bytes);

// Names read one way or the other, counted; only names that could be read just one way
// count as evidence of how a server writes its names.
struct NameCounts {
    std::size_t utf8 = 0;
    std::size_t gbk = 0;

    void add(NameBytes kind);
    // The encoding most names are in; Unknown on a tie.
    NameEncoding leaning() const;
};

// The system's GB18030 text of a name's bytes read as `encoding` (Utf8 or Gbk); bytes that
// are not valid in it show as U+FFFD.
std::string nameText(std::string_view bytes, NameEncoding encoding);

}  // namespace lumaro::ftp_session
