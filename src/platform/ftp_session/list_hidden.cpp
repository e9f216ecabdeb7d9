// FtpSession: LIST that also shows the entries whose names start with ".". Some servers
// (vsftpd, pure-ftpd) leave them out of a plain LIST and show them for "LIST -a", as ls does;
// a folder that seems empty may then hold ".htaccess", and its removal would fail. Other
// servers take no options: they may read "-a" as a name and list nothing or refuse, and some
// read only the first word of the argument, so that "LIST -a /path" lists the current
// directory instead. So whether "-a" is understood is learned from the server's own answers:
// a listing with "-a" is trusted when it holds every entry of the plain listing and adds
// nothing but names starting with "."; the session keeps to "-a" once that held for a
// directory with entries that is not the current one; any other answer keeps the session
// with plain LIST.
#include <algorithm>

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {
namespace {

std::vector<std::string> sortedNames(const std::vector<RemoteEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const RemoteEntry& e : entries) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True when `withHidden` is `shown` plus entries whose names start with ".", and nothing else.
bool onlyAddsHiddenEntries(const std::vector<RemoteEntry>& shown,
                           const std::vector<RemoteEntry>& withHidden) {
    const std::vector<std::string> plain = sortedNames(shown);
    const std::vector<std::string> all = sortedNames(withHidden);
    std::vector<std::string> added;
    std::set_difference(all.begin(), all.end(), plain.begin(), plain.end(),
                        std::back_inserter(added));
    return added.size() + plain.size() == all.size() &&
           std::all_of(added.begin(), added.end(),
                       [](const std::string& name) { return name.front() == '.'; });
}

}  // namespace

bool FtpSession::listShowingHidden(const std::string& wireArgument,
                                   std::vector<RemoteEntry>& entries) {
    const std::string argument = wireArgument.empty() ? "" : " " + wireArgument;
    if (m_conn.listAll != ListAll::Unknown) {
        return listWith((m_conn.listAll == ListAll::Yes ? "LIST -a" : "LIST") + argument, false,
                        entries);
    }
    // A server that reads only the first word lists the current directory for "LIST -a path";
    // where the path is that directory, the answer would prove nothing.
    const bool decisive = !wireArgument.empty() && !namesCurrentDirectory(wireArgument);
    if (!isOpen()) {
        return false;  // PWD found the server gone
    }
    std::vector<RemoteEntry> withHidden;
    const bool listedAll = listWith("LIST -a" + argument, false, withHidden);
    const std::optional<std::string> unreadableWithHidden = m_conn.unreadableListLine;
    const bool refused = !listedAll && m_conn.error.kind == FtpErrorKind::CommandRefused;
    if (!listedAll && !isOpen()) {
        return false;  // the connection went with it (a silent or lost server)
    }
    std::vector<RemoteEntry> shown;
    if (!listWith("LIST" + argument, false, shown)) {
        return false;
    }
    if (!listedAll) {
        if (refused) {
            m_conn.listAll = ListAll::No;  // "-a" taken for a name that is not there, or refused
        }
    } else if (!onlyAddsHiddenEntries(shown, withHidden)) {
        m_conn.listAll = ListAll::No;  // something else was listed
    } else {
        if (decisive && !shown.empty()) {
            m_conn.listAll = ListAll::Yes;  // the same directory, and its hidden entries with it
        }
        shown = std::move(withHidden);
        m_conn.unreadableListLine = unreadableWithHidden;  // the listing whose entries are kept
    }
    entries.insert(entries.end(), shown.begin(), shown.end());
    return true;
}

// True when `wirePath` is the session's current directory as PWD spells it, or when that
// cannot be told.
bool FtpSession::namesCurrentDirectory(const std::string& wirePath) {
    const std::optional<std::string> here = workingDirectoryOnWire();
    if (isOpen()) {
        m_conn.error = {};  // a server without PWD: the answer stays undecided
    }
    if (!here) {
        return true;
    }
    auto trimmed = [](std::string path) {
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    };
    return trimmed(*here) == trimmed(wirePath);
}

}  // namespace lumaro::ftp_session
