#pragma once
// Table rows of the listing parser tests: one line as a server sends it and the entry it
// must give, or nothing when the line must be skipped.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ftp_session/list_parser.h"

namespace lumaro::ftp_session {

struct ListCase {
    const char* line;
    const char* name;  // nullptr: the line gives no entry
    std::uint64_t size;
    bool isDirectory;
};

// Checks every case against `parse`: a case without a name is a line that must be skipped.
template <typename Cases, typename Parse>
void expectParsed(const Cases& cases, Parse parse) {
    for (const ListCase& c : cases) {
        std::optional<RemoteEntry> entry = parse(std::string_view(c.line));
        if (c.name == nullptr) {
            EXPECT_FALSE(entry.has_value()) << c.line << " → " << (entry ? entry->name : "");
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.line;
        EXPECT_EQ(entry->name, c.name) << c.line;
        EXPECT_EQ(entry->size, c.size) << c.line;
        EXPECT_EQ(entry->isDirectory, c.isDirectory) << c.line;
    }
}

}  // namespace lumaro::ftp_session
