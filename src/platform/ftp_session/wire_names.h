#pragma once
// Names between the system's GB18030 texts and the bytes on the FTP wire. When the server
// took UTF-8 names, they travel as UTF-8; otherwise as the bytes they are. A UTF-8 server
// may still hold names written as GBK bytes by older clients: such a name comes in as the
// GBK text it is and is remembered in the RawNameBook, so that it goes back in the same
// bytes and the server finds the file.
//
// Threads: one thread at a time; the book itself may be shared between threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/raw_name_book.h"

namespace lumaro::ftp_session {

class WireNames {
public:
    void setUtf8(bool utf8) { m_utf8 = utf8; }
    bool utf8() const { return m_utf8; }
    void setRawNameBook(std::shared_ptr<RawNameBook> book) { m_book = std::move(book); }

    // A name or path as the wire bytes to send; nullopt with `error` set (InvalidArgument)
    // when it holds CR, LF or NUL, which would end or split the command, or is not GB18030.
    std::optional<std::string> toWire(std::string_view text, FtpError& error) const;
    // Wire bytes of a listed name or a reply's path as the system's text.
    std::string fromWire(std::string_view bytes) const;

private:
    std::optional<std::string> componentsToWire(std::string_view text, FtpError& error) const;
    void rememberRawComponents(std::string_view bytes) const;

    bool m_utf8 = false;
    std::shared_ptr<RawNameBook> m_book = std::make_shared<RawNameBook>();
};

// True when `s` holds CR, LF or NUL.
bool hasLineBreakOrNul(std::string_view s);

}  // namespace lumaro::ftp_session
