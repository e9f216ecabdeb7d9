#pragma once
// Parsing of directory listings: LIST output of every kind of server and MLSD facts lines.
// Pure code over the bytes the server sent (names stay in the wire's encoding).
//
// Formats read from LIST (see the list_parser_*.cpp files for the lines each accepts):
//   Unix "ls -l" in its many variants (localized and numeric dates, ISO dates, no date,
//   sizes with units, missing or run-together owner and group, devices, links),
//   DOS/IIS, NetWare, EPLF, OS/2, VMS (also entries split over two lines), AS/400,
//   VxWorks, VShell, and MLSD facts lines sent in reply to LIST.
// A line that is no entry or cannot be read gives nothing; the rest of the listing stays.
// ListingParser keeps the first line it could not read, so that a listing in a form this
// parser does not know is told of instead of shown short without a word. Lines that are no
// entry by their nature (blank lines, "total 12", VMS headers and totals, the listed
// directory itself) and entries whose names are refused do not count as unreadable.
//
// Every name given out is safe to use as one part of a path: names that are empty, "." or
// "..", that hold "/" or control bytes are dropped where they are parsed, so no later code
// can join them onto a local folder or descend into them. "\" is an ordinary character of a
// Unix file name and is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::ftp_session {

struct RemoteEntry {
    std::string name;
    std::uint64_t size = 0;
    bool isDirectory = false;
    // A symbolic link, as far as the listing tells (Unix type "l", MLSD "OS.unix=slink" or
    // "OS.unix=symlink"). Servers that follow links in their listings show the target instead.
    bool isLink = false;
};

// Which command a listing uses. Best: MLSD when the server offers it, else LIST. List: LIST
// always, for callers that must see symbolic links as links: many servers' MLSD follows a link
// and describes what it points at, while their LIST shows the link itself.
enum class ListCommand { Best, List };

enum class ListingFormat {
    List,  // LIST output, any of the formats above
    Mlsd,  // MLSD output
};

// Reads one listing line by line, keeping what entries split over two lines need. One
// parser per listing; not shared between threads.
class ListingParser {
public:
    explicit ListingParser(ListingFormat format = ListingFormat::List) : m_format(format) {}

    // Takes the next line (its line end, CR LF or LF, may be left on) and gives the entry
    // it completes, if any.
    std::optional<RemoteEntry> addLine(std::string_view line);
    // Ends the listing: a VMS name still waiting for its fields is unreadable.
    void finish();

    // The first line of the listing that could not be read (without its line end), if any.
    const std::optional<std::string>& firstUnreadableLine() const { return m_unreadable; }

private:
    std::optional<RemoteEntry> addListLine(std::string_view line);
    void noteUnreadable(std::string_view line);

    ListingFormat m_format;
    std::string m_pendingVmsName;  // a VMS name whose fields come on the next line
    std::string m_lastVmsName;     // VMS lists older versions after the newest: skip them
    std::optional<std::string> m_unreadable;
};

// A whole listing text (lines ended by LF or CR LF) → its entries, in order.
std::vector<RemoteEntry> parseListing(std::string_view text,
                                      ListingFormat format = ListingFormat::List);

// One LIST line → entry; nullopt for lines that are no entry on their own.
std::optional<RemoteEntry> parseListLine(std::string_view line);

// One MLSD line → entry; the listed directory and its parent (type=cdir / type=pdir) give
// nullopt.
std::optional<RemoteEntry> parseMlsdLine(std::string_view line);

// True when `name` holds no byte below 0x20 and no DEL.
bool isCleanName(std::string_view name);
// True when `name` can stand as one part of a path: clean, not empty, ".", "..", no "/".
bool isSafeEntryName(std::string_view name);

}  // namespace lumaro::ftp_session
