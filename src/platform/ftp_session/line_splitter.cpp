#include "platform/ftp_session/line_splitter.h"

namespace lumaro::ftp_session {

bool LineSplitter::next(std::string_view& line) {
    releaseGathered();
    while (!m_piece.empty()) {
        const std::size_t newline = m_piece.find('\n');
        if (newline == std::string_view::npos) {
            keepTail();
            return false;
        }
        const std::string_view head = m_piece.substr(0, newline);
        m_piece.remove_prefix(newline + 1);
        if (m_skipping) {
            m_skipping = false;  // the over-long line ends here
            continue;
        }
        if (m_partial.empty()) {
            if (accept(head, line)) {
                return true;
            }
            continue;
        }
        m_partial.append(head);
        m_handedOut = true;
        if (accept(m_partial, line)) {
            return true;
        }
    }
    return false;
}

bool LineSplitter::finish(std::string_view& line) {
    releaseGathered();
    m_piece = {};
    if (m_skipping || m_partial.empty()) {
        m_skipping = false;
        return false;
    }
    m_handedOut = true;
    return accept(m_partial, line);
}

// Drops a CR line end and checks the bound; an over-long line is counted and dropped.
bool LineSplitter::accept(std::string_view candidate, std::string_view& line) {
    if (!candidate.empty() && candidate.back() == '\r') {
        candidate.remove_suffix(1);
    }
    if (candidate.size() > m_maxLine) {
        ++m_skipped;
        releaseGathered();
        return false;
    }
    line = candidate;
    return true;
}

// The tail of a piece without a line end starts the next line. Once it is longer than any
// line may be (plus the CR of a CR LF cut in two), the rest of that line is dropped.
void LineSplitter::keepTail() {
    if (!m_skipping) {
        m_partial.append(m_piece);
        if (m_partial.size() > m_maxLine + 1) {
            ++m_skipped;
            m_partial.clear();
            m_skipping = true;
        }
    }
    m_piece = {};
}

void LineSplitter::releaseGathered() {
    if (m_handedOut) {
        m_partial.clear();
        m_handedOut = false;
    }
}

}  // namespace lumaro::ftp_session
