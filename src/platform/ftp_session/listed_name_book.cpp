/*
 * Records, behind one mutex, the wire bytes of each listed name three ways: by directory and text,
 * by text alone as last listed, and back from directory and bytes to text. It also records each
 * directory's encoding and the evidence of the server's encoding as a whole. remember fills the
 * three name maps together; wireOf tries the directory before the text alone, and textOf trusts
 * its reverse entry only while the forward entry still leads to the same bytes. Once a map reaches
 * its cap, keys already present are still updated and new ones are dropped.
 */
#include "platform/ftp_session/listed_name_book.h"

namespace lumaro::ftp_session {
namespace {

std::string placeKey(std::string_view directory, std::string_view text) {
    std::string key(directory);
    // The NUL keeps the two parts apart, so directory "a" with text "bc" and directory "ab" with
    // text "c" give different keys.
    key += '\0';
    key += text;
    return key;
}

}  // namespace

void ListedNameBook::remember(std::string_view directory, std::string_view text,
                              std::string_view wire) {
    std::lock_guard lock(m_mutex);
    std::string place = placeKey(directory, text);
    // A full map still takes a key it already holds, so a relisted name can change its bytes.
    if (m_byPlace.size() < kMaxNames || m_byPlace.count(place)) {
        m_byPlace[std::move(place)] = std::string(wire);
        // A reverse entry for bytes this text no longer leads to stays behind; textOf sees through
        // it.
        m_textOf[placeKey(directory, wire)] = std::string(text);
    }
    // Capped on its own; the latest listing of a text wins, whatever its directory.
    if (m_byText.size() < kMaxNames || m_byText.count(std::string(text))) {
        m_byText[std::string(text)] = std::string(wire);
    }
}

std::optional<std::string> ListedNameBook::wireOf(std::string_view directory,
                                                  std::string_view text) const {
    std::lock_guard lock(m_mutex);
    auto here = m_byPlace.find(placeKey(directory, text));
    if (here != m_byPlace.end()) {
        return here->second;
    }
    // A path may reach the name another way than its listing did, so any directory's last bytes
    // for this text serve.
    auto anywhere = m_byText.find(std::string(text));
    if (anywhere != m_byText.end()) {
        return anywhere->second;
    }
    return std::nullopt;
}

// No fallback to the text alone, unlike wireOf.
std::optional<std::string> ListedNameBook::wireListedIn(std::string_view directory,
                                                        std::string_view text) const {
    std::lock_guard lock(m_mutex);
    auto here = m_byPlace.find(placeKey(directory, text));
    return here == m_byPlace.end() ? std::nullopt : std::optional<std::string>(here->second);
}

std::optional<std::string> ListedNameBook::textOf(std::string_view directory,
                                                  std::string_view wire) const {
    std::lock_guard lock(m_mutex);
    auto it = m_textOf.find(placeKey(directory, wire));
    if (it == m_textOf.end()) {
        return std::nullopt;
    }
    auto back = m_byPlace.find(placeKey(directory, it->second));
    if (back == m_byPlace.end() || back->second != wire) {
        return std::nullopt;  // the text now leads to other bytes: a later listing moved it
    }
    return it->second;
}

void ListedNameBook::rememberListing(std::string_view directory, NameCounts counts,
                                     NameCounts evidence) {
    std::lock_guard lock(m_mutex);
    // Evidence adds up over all listings, while a directory's counts replace what was stored for
    // it.
    m_evidence.utf8 += evidence.utf8;
    m_evidence.gbk += evidence.gbk;
    const NameEncoding encoding = counts.leaning();
    // A tie drops the directory's earlier leaning rather than keep it.
    if (encoding == NameEncoding::Unknown) {
        m_directories.erase(std::string(directory));
    } else if (m_directories.size() < kMaxDirectories ||
               m_directories.count(std::string(directory))) {
        m_directories[std::string(directory)] = encoding;
    }
}

NameEncoding ListedNameBook::directoryEncoding(std::string_view directory) const {
    std::lock_guard lock(m_mutex);
    auto it = m_directories.find(std::string(directory));
    return it == m_directories.end() ? NameEncoding::Unknown : it->second;
}

NameEncoding ListedNameBook::serverLeaning() const {
    std::lock_guard lock(m_mutex);
    return m_evidence.leaning();
}

std::string wireDirectoryKey(std::string_view wireDirectory) {
    std::string key;
    for (char c : wireDirectory) {
        // A "/" is dropped when the last kept byte is "/": "//a///b/" becomes "/a/b/", then the
        // trailing "/" goes, giving "/a/b"; "/" and "//" give "/".
        if (c != '/' || key.empty() || key.back() != '/') {
            key += c;
        }
    }
    if (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

}  // namespace lumaro::ftp_session
