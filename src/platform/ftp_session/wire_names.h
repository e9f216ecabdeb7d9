#pragma once
// Names between the system's GB18030 texts and the bytes on the FTP wire.
//
// Coming in, each listed name is read in the encoding its bytes are in: bytes that can be read
// only one way are read that way; bytes valid both as UTF-8 and as GBK are UTF-8 on a server
// that announced UTF8, else read the way most of the listing's other names are (or, when they
// do not tell, the server's names so far), UTF-8 when nothing tells; bytes valid in neither
// show with U+FFFD. Names of different bytes that read alike are shown apart
// (names_read_alike.h). Each name is remembered with its bytes in the ListedNameBook.
//
// Going out, a name the server listed goes back as the bytes it was listed in, whatever it
// was shown as; a new name is written as UTF-8 on a server that announced UTF8, else as the
// names of its directory are, else as the server's names are, else as UTF-8 when the server
// accepted OPTS UTF8 ON, else as GBK.
//
// Threads: one thread at a time; the book itself may be shared between threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/list_parser.h"
#include "platform/ftp_session/listed_name_book.h"

namespace lumaro::ftp_session {

class WireNames {
public:
    // The server announced UTF8 in FEAT (RFC 2640).
    void setUtf8(bool utf8) { m_announced = utf8; }
    // The server accepted OPTS UTF8 ON without announcing UTF8 (vsftpd does so, whatever its
    // names are).
    void setUtf8Accepted(bool accepted) { m_accepted = accepted; }
    // True when the server announced or accepted UTF-8 names.
    bool utf8() const { return m_announced || m_accepted; }
    void setNameBook(std::shared_ptr<ListedNameBook> book) { m_book = std::move(book); }

    // A name or path as the wire bytes to send; nullopt with `error` set (InvalidArgument)
    // when it holds CR, LF or NUL, which would end or split the command, or is to go out as
    // UTF-8 and is not GB18030.
    std::optional<std::string> toWire(std::string_view text, FtpError& error) const;
    // A path from a reply (PWD) as the system's text; its parts go back as they came.
    std::string fromWire(std::string_view bytes) const;
    // The names of entries[from…] of one listing of `wireDirectory`, wire bytes, made texts.
    void readListing(std::string_view wireDirectory, std::vector<RemoteEntry>& entries,
                     std::size_t from) const;

private:
    NameEncoding readingOf(NameBytes kind, NameEncoding leaning) const;
    std::string partText(const std::string& directoryKey, std::string_view part,
                         NameEncoding reading) const;
    NameEncoding newNameEncoding(const std::string& directoryKey) const;
    std::optional<std::string> componentToWire(const std::string& directoryKey,
                                               std::string_view part, FtpError& error) const;

    bool m_announced = false;
    bool m_accepted = false;
    std::shared_ptr<ListedNameBook> m_book = std::make_shared<ListedNameBook>();
};

// True when `s` holds CR, LF or NUL.
bool hasLineBreakOrNul(std::string_view s);

}  // namespace lumaro::ftp_session
