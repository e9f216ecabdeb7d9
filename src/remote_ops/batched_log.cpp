#include "remote_ops/batched_log.h"

namespace lumaro::remote_ops {

void BatchedLog::appendLine(std::string_view line) {
    if (m_lines > 0) {
        m_pending += "\r\n";
    }
    m_pending += line;
    ++m_lines;
    if (m_lines >= kMaxLines || std::chrono::steady_clock::now() - m_lastFlush >= kMaxAge) {
        flush();
    }
}

// ActivityLog::appendLine ends the text with CR LF, so the batch reads as its lines did.
void BatchedLog::flush() {
    if (m_lines > 0) {
        m_log.appendLine(m_pending);
        m_pending.clear();
        m_lines = 0;
    }
    m_lastFlush = std::chrono::steady_clock::now();
}

}  // namespace lumaro::remote_ops
