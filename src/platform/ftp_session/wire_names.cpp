/*
 * Converts file names between the system's GB18030 text and the bytes on the FTP wire, using a
 * shared name book as its only state. readListing sorts each listed name by the encodings its
 * bytes are valid in and decodes it. It separates names that read alike and records each text with
 * its bytes and the listing's counts in the book. fromWire and toWire walk a path one
 * "/"-separated part at a time. Each part is looked up under the key of the wire path before it,
 * so a name listed earlier goes back as exactly the bytes it came as.
 */
#include "platform/ftp_session/wire_names.h"

#include "platform/ftp_session/names_read_alike.h"
#include "platform/text/encoding.h"

namespace lumaro::ftp_session {
namespace {

// Calls `each(prefix, part)` for every "/"-separated part of `path`, with the path before
// it ("/" is never part of a GBK or UTF-8 character).
template <typename Each>
void forEachPart(std::string_view path, Each each) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // The prefix keeps its trailing slash: "/a/b" gives ("", ""), ("/", "a"), ("/a/", "b").
        // When no slash is left, substr clamps the over-long count, so the last part runs to the
        // end.
        each(path.substr(0, start), path.substr(start, slash - start));
        if (slash == std::string_view::npos) {
            return;
        }
        start = slash + 1;
    }
}

}  // namespace

bool hasLineBreakOrNul(std::string_view s) {
    // The explicit length 3 puts NUL in the set; a plain literal would stop at the NUL.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

NameEncoding WireNames::readingOf(NameBytes kind, NameEncoding leaning) const {
    switch (kind) {
        case NameBytes::Utf8Only:
            return NameEncoding::Utf8;
        case NameBytes::GbOnly:
            return NameEncoding::Gbk;
        case NameBytes::Both:
            // An Unknown leaning falls to UTF-8 here, as does any leaning once UTF8 was announced.
            return !m_announced && leaning == NameEncoding::Gbk ? NameEncoding::Gbk
                                                                : NameEncoding::Utf8;
        default:
            // Neither and any other kind go purely by the leaning.
            return leaning == NameEncoding::Gbk ? NameEncoding::Gbk : NameEncoding::Utf8;
    }
}

void WireNames::readListing(std::string_view wireDirectory, std::vector<RemoteEntry>& entries,
                            std::size_t from) const {
    std::vector<NameBytes> kinds;
    kinds.reserve(entries.size() - from);
    NameCounts evidence;
    bool anyToRead = false;
    for (std::size_t i = from; i < entries.size(); ++i) {
        kinds.push_back(classifyName(entries[i].name));
        evidence.add(kinds.back());
        anyToRead = anyToRead || kinds.back() != NameBytes::Ascii;
    }
    const std::string directory = wireDirectoryKey(wireDirectory);
    // An all-ASCII listing still adds its evidence to the book, with no reading counts.
    if (!anyToRead) {
        m_book->rememberListing(directory, {}, evidence);  // ASCII names read as their bytes
        return;
    }
    NameEncoding leaning = evidence.leaning();
    // The listing's own names decide first; the book's record of this server comes only when they
    // do not.
    if (leaning == NameEncoding::Unknown) {
        leaning = m_book->serverLeaning();
    }
    NameCounts counts;
    std::vector<std::string> texts;
    std::vector<std::string_view> wires;
    texts.reserve(kinds.size());
    wires.reserve(kinds.size());
    for (std::size_t i = from; i < entries.size(); ++i) {
        const NameBytes kind = kinds[i - from];
        wires.push_back(entries[i].name);
        if (kind == NameBytes::Ascii) {
            texts.push_back(entries[i].name);
            continue;
        }
        const NameEncoding reading = readingOf(kind, leaning);
        // The counts hold the reading chosen, so a Both name counts as UTF-8 or GBK; Neither names
        // are left out.
        if (kind != NameBytes::Neither) {
            counts.add(reading == NameEncoding::Utf8 ? NameBytes::Utf8Only : NameBytes::GbOnly);
        }
        texts.push_back(nameText(entries[i].name, reading));
    }
    // Each shown text must lead back to its own entry's bytes.
    setApartNamesReadAlike(texts, wires);
    for (std::size_t i = from; i < entries.size(); ++i) {
        std::string& text = texts[i - from];
        // Only decoded names are recorded; an ASCII name's text is its bytes.
        if (kinds[i - from] != NameBytes::Ascii) {
            m_book->remember(directory, text, entries[i].name);
            entries[i].name = std::move(text);
        }
    }
    m_book->rememberListing(directory, counts, evidence);
}

std::string WireNames::fromWire(std::string_view bytes) const {
    if (text::isAscii(bytes)) {
        return std::string(bytes);  // ASCII is the same in all three encodings
    }
    const NameEncoding leaning = m_book->serverLeaning();
    std::string path;
    forEachPart(bytes, [&](std::string_view prefix, std::string_view part) {
        if (!prefix.empty()) {
            path += '/';
        }
        const NameBytes kind = classifyName(part);
        if (kind == NameBytes::Ascii) {
            path += part;
            return;
        }
        // The key comes from the wire prefix, matching the key readListing records under.
        path += partText(wireDirectoryKey(prefix), part, readingOf(kind, leaning));
    });
    return path;
}

// As its directory's listing showed it; else read, and set apart from a listed name of other
// bytes that reads alike.
std::string WireNames::partText(const std::string& directoryKey, std::string_view part,
                                NameEncoding reading) const {
    // A listed part returns as the listing showed it, even if the leaning has changed since.
    if (std::optional<std::string> listed = m_book->textOf(directoryKey, part)) {
        return *listed;
    }
    std::string text = nameText(part, reading);
    // The text is changed until no other wire name of this directory owns it. Recording it
    // afterwards lets toWire send these bytes back.
    while (true) {
        const std::optional<std::string> taken = m_book->wireListedIn(directoryKey, text);
        if (!taken || *taken == part) {
            break;
        }
        text = nameWithBytes(text, part);
    }
    m_book->remember(directoryKey, text, part);
    return text;
}

NameEncoding WireNames::newNameEncoding(const std::string& directoryKey) const {
    if (m_announced) {
        return NameEncoding::Utf8;
    }
    // The directory's own names come before the server-wide leaning.
    for (NameEncoding known : {m_book->directoryEncoding(directoryKey), m_book->serverLeaning()}) {
        if (known != NameEncoding::Unknown) {
            return known;
        }
    }
    return m_accepted ? NameEncoding::Utf8 : NameEncoding::Gbk;
}

std::optional<std::string> WireNames::componentToWire(const std::string& directoryKey,
                                                      std::string_view part,
                                                      FtpError& error) const {
    if (text::isAscii(part)) {
        return std::string(part);
    }
    if (std::optional<std::string> listed = m_book->wireOf(directoryKey, part)) {
        return listed;
    }
    if (newNameEncoding(directoryKey) == NameEncoding::Gbk) {
        // The text is returned unchanged.
        return std::string(part);  // the text's GB18030 bytes are its GBK bytes
    }
    std::optional<std::string> utf8 = text::gbToUtf8(part);
    if (!utf8) {
        error = FtpError{FtpErrorKind::InvalidArgument, "a name is not valid GB18030 text", 0};
    }
    return utf8;
}

// Part by part, each looked up in the directory the wire path so far names.
std::optional<std::string> WireNames::toWire(std::string_view text, FtpError& error) const {
    // This runs before the ASCII shortcut, so an ASCII name with CR or LF is still refused.
    if (hasLineBreakOrNul(text)) {
        error = FtpError{FtpErrorKind::InvalidArgument, "a name holds CR, LF or NUL", 0};
        return std::nullopt;
    }
    if (text::isAscii(text)) {
        return std::string(text);
    }
    std::string wire;
    bool failed = false;
    forEachPart(text, [&](std::string_view prefix, std::string_view part) {
        if (failed) {
            return;
        }
        if (!prefix.empty()) {
            wire += '/';
        }
        // The key is built from the wire bytes produced so far, not from the text. After a
        // failure, later parts are skipped and the error from componentToWire stays set.
        std::optional<std::string> bytes = componentToWire(wireDirectoryKey(wire), part, error);
        failed = !bytes;
        wire += bytes.value_or(std::string());
    });
    if (failed) {
        return std::nullopt;
    }
    return wire;
}

}  // namespace lumaro::ftp_session
