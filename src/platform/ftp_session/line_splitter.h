#pragma once
// Splits a byte stream (a listing's data connection) into lines. Bytes may arrive in pieces
// of any size; a line ends at LF, and a CR right before the LF goes with it. A line longer
// than the bound is skipped whole, so that one endless line cannot fill the memory. Lines
// that lie inside one piece are handed out as views into it, without copying; only a line
// cut by the end of a piece is gathered in a buffer of its own.
//
// Contract: single-threaded. After feed(piece), call next() until it returns false before
// the next feed(); the piece must stay valid until then. At the end of the stream, finish().

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumaro::ftp_session {

class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLine) : m_maxLine(maxLine) {}

    void feed(std::string_view piece) { m_piece = piece; }
    // The next whole line without its line end; false when the piece is used up (its
    // unfinished tail is kept for the next piece). The line stays valid until the next call.
    bool next(std::string_view& line);
    // At the end of the stream: the last line when it had no line end.
    bool finish(std::string_view& line);
    // Over-long lines skipped so far.
    std::uint64_t skippedLines() const { return m_skipped; }

private:
    bool accept(std::string_view candidate, std::string_view& line);
    void keepTail();
    void releaseGathered();

    std::size_t m_maxLine;
    std::string_view m_piece;  // the part of the current piece not yet looked at
    std::string m_partial;     // the start of a line cut by the end of a piece
    bool m_skipping = false;   // inside an over-long line: drop bytes up to its LF
    bool m_handedOut = false;  // the last line returned was m_partial; empty it next time
    std::uint64_t m_skipped = 0;
};

}  // namespace lumaro::ftp_session
