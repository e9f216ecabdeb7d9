#pragma once
// Names of one listing that read alike, set apart. Two entries whose bytes differ can read as
// the same text: "中文.txt" written once in UTF-8 and once in GBK by two clients of different
// encodings, or two names valid in no encoding, both shown with U+FFFD. A shown text leads
// back to one entry only, so of the entries that read alike the one with the lowest bytes
// keeps its text and each other one is shown with its bytes written out before its extension:
//
//     中文.txt                       the GBK bytes D6 D0 CE C4 ".txt" (the lowest)
//     中文 [%E4%B8%AD%E6%96%87].txt  the UTF-8 bytes E4 B8 AD E6 96 87 ".txt"
//
// In the brackets each byte other than an ASCII letter, digit, "-" or "_" is "%" and two hex
// digits, so they hold no ".", "/", "\" or wildcard: the shown text keeps the entry's
// extension (its file type and icon) and stays a name a local file may have. When the
// extension is not ASCII, the brackets hold every byte of the name and the extension follows
// as text. The form depends on the bytes alone, not on the server's order, so an entry is
// shown alike in every listing as long as its look-alikes are there; a person can read the
// bytes back from it. Entries whose text no other entry shares keep their text exactly.
//
// Pure functions.

#include <string>
#include <string_view>
#include <vector>

namespace lumaro::ftp_session {

// `text` (a GB18030 text read from the wire bytes `wire`) with those bytes written out.
std::string nameWithBytes(std::string_view text, std::string_view wire);

// texts[i] was read from wires[i]. Every text that entries of different bytes share is kept
// by the entry with the lowest bytes; the others get nameWithBytes, made longer still in the
// odd case that a real name of the listing already reads so. Entries of the same bytes (a
// name listed twice) keep one text.
void setApartNamesReadAlike(std::vector<std::string>& texts,
                            const std::vector<std::string_view>& wires);

}  // namespace lumaro::ftp_session
