#pragma once
// The rows of the remote list for one listing, and the remote parent rule of the back button.
// Pure functions; the remote browser reads the server and writes the window around them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumaro::ftp {

struct RemoteRow {
    std::string name;
    int icon = 0;
    std::string sizeText;  // empty for a directory
};

// Names starting with ".": left out, unless the user shows them; then each is a directory or a
// file as the listing told (`listedAsDirectory`, by position), since the name rule says nothing
// of ".htaccess" or ".git".
struct HiddenRows {
    bool shown = false;
    const std::vector<bool>* listedAsDirectory = nullptr;
};

// Directories first, in the reverse of the server's order, then files in the server's order;
// "." and ".." are dropped, and so are hidden names unless shown. A file's size text is its
// byte count in KB rounded to three decimals (64-bit, so sizes of 2 GiB and more show their
// true value).
std::vector<RemoteRow> remoteRows(const std::vector<std::string>& names,
                                  const std::vector<std::uint64_t>& sizes,
                                  const std::function<bool(std::string_view)>& isDirectory,
                                  const std::function<int(std::string_view)>& iconFor,
                                  const HiddenRows& hidden = {});

// The kind of a row whose name starts with ".": a directory exactly when it shows no size (a
// file's row always shows one). Nothing for other names, which the name rule decides.
std::optional<bool> hiddenRowIsDirectory(std::string_view name, std::string_view sizeText);

// A file's size text in the remote list: its byte count in KB, rounded to three decimals.
std::string remoteSizeText(std::uint64_t bytes);

// What the back button does with the text of FTP目录框.
struct RemoteParent {
    enum class Kind { Nothing, NoSeparator, Parent } kind = Kind::Nothing;
    std::string path;  // Kind::Parent only; may be empty ("/pub/" goes to "")
};
RemoteParent remoteParent(std::string_view directory);

// The path a double-click on `name` enters from the box text: "/" + name from "/", else the
// box text + "/" + name (so "/pub/" gives "/pub//name", as the box has always done).
std::string remoteChildPath(std::string_view directory, std::string_view name);

}  // namespace lumaro::ftp
