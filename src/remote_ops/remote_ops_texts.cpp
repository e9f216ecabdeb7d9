/*
 * Builds the GB18030 log lines of a delete from fixed pieces: quoted wraps a name or path in the
 * delete prefix and quote marks, and each line adds a kind and an outcome, or formats a count.
 */
#include "remote_ops/remote_ops_texts.h"

#include "platform/text/number_format.h"

namespace lumaro::remote_ops {

namespace {

// Shared start of every per-entry line, the delete word before the quoted text.
std::string quoted(std::string_view text) {
    std::string line = "删除“";
    line += text;
    line += "”";
    return line;
}

}  // namespace

std::string selectedFileLine(std::string_view caption, bool deleted) {
    return quoted(caption) + (deleted ? "成功" : "失败");
}

std::string treeEntryLine(std::string_view path, TreeEntryKind kind, bool deleted) {
    return quoted(path) + (kind == TreeEntryKind::File ? "文件" : "目录") +
           (deleted ? "成功" : "失败");
}

std::string deletedCountText(long long count) {
    return "删除文件：" + text::formatInteger(count) + "个";
}

std::string walkBoundLine(unsigned long long bound) {
    return "列出的目录和文件已达上限（" + text::formatInteger(static_cast<long long>(bound)) +
           "个），删除已停止";
}

}  // namespace lumaro::remote_ops
