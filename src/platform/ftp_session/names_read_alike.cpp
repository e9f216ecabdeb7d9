/*
 * Gives distinct texts to listing entries whose different bytes read as the same text. A first
 * pass finds, for each text, the entry with the lowest bytes and whether any text is shared at
 * all. Only if one is, a second pass gives every other entry nameWithBytes: its text with its
 * bytes percent-written before the extension, lengthened again until no name of the listing reads
 * so. The texts change only at the end, because the maps of both passes hold views into them.
 */
#include "platform/ftp_session/names_read_alike.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text/encoding.h"
#include "platform/text/gb_text.h"

namespace lumaro::ftp_session {
namespace {

bool keptAsItIs(unsigned char c) {
    // The only bytes shown as themselves; each other byte becomes three characters.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_';
}

std::string bytesWrittenOut(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsItIs(byte)) {
            out += c;
        } else {
            out += '%';
            // High nibble first: byte 0xE4 gives "%E4".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string nameWithBytes(std::string_view text, std::string_view wire) {
    // The extension starts at the last "." unless that is the first byte (".profile" has none).
    const int dot = text::findLastChar(text, '.');
    const std::string_view extension =
        dot > 1 ? text.substr(static_cast<std::size_t>(dot - 1)) : std::string_view();
    std::string_view written = wire;
    // Only an ASCII extension that ends the bytes too is left out of the brackets; otherwise the
    // brackets hold every byte.
    if (!extension.empty() && text::isAscii(extension) && wire.ends_with(extension)) {
        written.remove_suffix(extension.size());
    }
    std::string shown(text.substr(0, text.size() - extension.size()));
    shown += " [";
    shown += bytesWrittenOut(written);
    shown += ']';
    shown += extension;
    return shown;
}

void setApartNamesReadAlike(std::vector<std::string>& texts,
                            const std::vector<std::string_view>& wires) {
    // Each text → the entry of the lowest bytes that reads so.
    std::unordered_map<std::string_view, std::size_t> keeper;
    keeper.reserve(texts.size());
    bool alike = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The first entry of each text claims it; the key views texts[i] itself.
        auto [it, first] = keeper.try_emplace(texts[i], i);
        if (!first && wires[i] != wires[it->second]) {
            alike = true;
            // Bytes compare as byte strings, so the keeper does not depend on the listing's order.
            if (wires[i] < wires[it->second]) {
                it->second = i;
            }
        }
    }
    if (!alike) {
        return;  // the usual listing: nothing to do beyond one look at each name
    }
    // Every text of the listing, so a new text cannot take a real name's place.
    std::unordered_set<std::string> taken(texts.begin(), texts.end());
    std::unordered_map<std::string_view, std::string> shownOf;  // wire → its new text
    std::vector<std::pair<std::size_t, std::string>> changes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Entries with the keeper's bytes, a name listed twice included, keep their text.
        if (wires[i] == wires[keeper.at(texts[i])]) {
            continue;
        }
        // Entries of the same bytes share one new text, made once.
        auto [it, first] = shownOf.try_emplace(wires[i]);
        if (first) {
            it->second = nameWithBytes(texts[i], wires[i]);
            while (!taken.insert(it->second).second) {
                // Bytes written out once more until the set takes the text.
                it->second = nameWithBytes(it->second, wires[i]);
            }
        }
        changes.emplace_back(i, it->second);
    }
    // Only now: the keys above look into the texts.
    for (auto& [i, shown] : changes) {
        texts[i] = std::move(shown);
    }
}

}  // namespace lumaro::ftp_session
