/*
 * Builds the rows of the remote list from a listing's parallel vectors of names, sizes and
 * directory flags, which are matched by index; a missing size counts as 0 and a missing flag as
 * not a directory. remoteRows walks the names from last to first, so directories come in reverse
 * server order. The file indices gathered in that walk are then walked backward again, which puts
 * files back in server order. The file also works out the parent path for the back button and the
 * child path for a double-click.
 */
#include "ftp/remote_rows.h"

#include "app/hidden_names.h"
#include "platform/text/gb_text.h"
#include "platform/text/number_format.h"

namespace lumaro::ftp {

std::vector<RemoteRow> remoteRows(const std::vector<std::string>& names,
                                  const std::vector<std::uint64_t>& sizes,
                                  const std::function<bool(std::string_view)>& isDirectory,
                                  const std::function<int(std::string_view)>& iconFor,
                                  const HiddenRows& hidden) {
    std::vector<RemoteRow> rows;
    std::vector<std::size_t> files;
    for (std::size_t i = names.size(); i-- > 0;) {
        const std::string& name = names[i];
        if (!app::isShownName(name, hidden.shown)) {
            continue;
        }
        const bool listedDirectory = hidden.listedAsDirectory != nullptr &&
                                     i < hidden.listedAsDirectory->size() &&
                                     (*hidden.listedAsDirectory)[i];
        // A name starting with "." takes its kind from the listing's flag; any other name is
        // judged by the isDirectory callback.
        if (app::isHiddenName(name) ? listedDirectory : isDirectory(name)) {
            rows.push_back({name, 0, {}});
        } else {
            files.push_back(i);
        }
    }
    for (std::size_t k = files.size(); k-- > 0;) {
        const std::size_t i = files[k];
        const std::uint64_t size = i < sizes.size() ? sizes[i] : 0;
        // Files get their icon and size text here; directory rows keep icon 0 and no size text.
        rows.push_back({names[i], iconFor(names[i]), remoteSizeText(size)});
    }
    return rows;
}

std::string remoteSizeText(std::uint64_t bytes) {
    return text::kilobytesRounded(static_cast<std::int64_t>(bytes));
}

std::optional<bool> hiddenRowIsDirectory(std::string_view name, std::string_view sizeText) {
    if (!app::isHiddenName(name)) {
        return std::nullopt;
    }
    // An empty size text means a directory, since remoteRows gives only files a size text.
    return sizeText.empty();
}

RemoteParent remoteParent(std::string_view directory) {
    using Kind = RemoteParent::Kind;
    // A one-character text such as "/" has no parent, and the back button does nothing.
    if (directory.size() == 1) {
        return {Kind::Nothing, {}};
    }
    const int last = text::findLastChar(directory, '/');
    if (last < 0) {
        return {Kind::NoSeparator, {}};
    }
    // A "/" found at position 1 sends the user to the root "/".
    if (last == 1) {
        return {Kind::Parent, "/"};
    }
    if (static_cast<std::size_t>(last) != directory.size()) {
        return {Kind::Parent, std::string(directory.substr(0, static_cast<std::size_t>(last - 1)))};
    }
    // Ends with "/": the text before the last "/" within the first last − 2 bytes.
    const int before =
        text::findLastChar(directory.substr(0, static_cast<std::size_t>(last - 2)), '/');
    // When no "/" remains beyond the first character, the parent is empty; "/pub/" gives "".
    if (before <= 1) {
        return {Kind::Parent, {}};
    }
    return {Kind::Parent, std::string(directory.substr(0, static_cast<std::size_t>(before - 1)))};
}

std::string remoteChildPath(std::string_view directory, std::string_view name) {
    // The root gets no second "/": "/" and "a" give "/a", and "/pub" and "a" give "/pub/a".
    const std::string base = directory == "/" ? std::string("/") : std::string(directory) + "/";
    return base + std::string(name);
}

}  // namespace lumaro::ftp
