#pragma once
// What the listings of one client taught about the server's names, for every connection of
// that client: the bytes each listed name came in, so that a command on the name sends those
// very bytes back whatever the name was shown as; and which encoding each listed directory's
// names and the server's names as a whole are in, so that a new name is written alike.
//
// Texts and bytes go one to one within a directory: names whose bytes read alike are listed
// under texts of their own (names_read_alike.h), so each text leads to its own bytes and the
// bytes of a path the server tells (PWD) come back as the text the listing showed.
//
// Directories are keyed by their path as sent on the wire, without doubled or trailing "/"
// (wireDirectoryKey). A name is looked up in its own directory first, then by its text alone,
// since a path may reach a directory another way than its listing did.
//
// Threads: any thread may use it at any time.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ftp_session/name_encoding.h"

namespace lumaro::ftp_session {

class ListedNameBook {
public:
    // Enough for every odd name of many large folders; past it new names are not remembered
    // (they still list correctly), so a hostile server cannot grow the book without bound.
    static constexpr std::size_t kMaxNames = 100000;
    static constexpr std::size_t kMaxDirectories = 10000;

    // `text` (not ASCII) was listed in `directory` as the bytes `wire`.
    void remember(std::string_view directory, std::string_view text, std::string_view wire);
    std::optional<std::string> wireOf(std::string_view directory, std::string_view text) const;
    // The bytes `text` was listed as in `directory` itself, not elsewhere.
    std::optional<std::string> wireListedIn(std::string_view directory,
                                            std::string_view text) const;
    // The text the bytes `wire` were last listed as in `directory`, when that text still leads
    // to them; nothing for bytes never listed there.
    std::optional<std::string> textOf(std::string_view directory, std::string_view wire) const;

    // A listing of `directory` read `counts` of its names as UTF-8 and as GBK (replacing what
    // an earlier listing of it said); `evidence` counts its names that could be read just one
    // way, and adds to the server's.
    void rememberListing(std::string_view directory, NameCounts counts, NameCounts evidence);
    NameEncoding directoryEncoding(std::string_view directory) const;
    // How the server writes names, from every listing so far.
    NameEncoding serverLeaning() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_byPlace;  // directory + '\0' + text → wire
    std::unordered_map<std::string, std::string> m_byText;   // text → wire, the latest listed
    std::unordered_map<std::string, std::string> m_textOf;   // directory + '\0' + wire → text
    std::unordered_map<std::string, NameEncoding> m_directories;
    NameCounts m_evidence;
};

// The key of a wire path prefix: doubled "/" made one, a trailing "/" dropped but for "/".
std::string wireDirectoryKey(std::string_view wireDirectory);

}  // namespace lumaro::ftp_session
