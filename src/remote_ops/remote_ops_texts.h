#pragma once
// The fixed texts of the remote create, rename and delete commands (GB18030), and the log
// lines of a delete.

#include <string>
#include <string_view>

namespace lumaro::remote_ops {

inline constexpr std::string_view kInputCaption = "请输入：";
inline constexpr std::string_view kDirectoryPrompt = "请输入目录名";
inline constexpr std::string_view kNewNamePrompt = "请输入新文件名";
inline constexpr std::string_view kCreateFailedText = "创建失败！";
inline constexpr std::string_view kRenameDoneText = "修改成功";
inline constexpr std::string_view kRenameFailedText = "修改失败";
inline constexpr std::string_view kNothingToDeleteText = "请选择欲删除的文件!";
// The Delete key asks this first (the menu command does not ask).
inline constexpr std::string_view kConfirmDeleteKeyText = "确定删除服务器上选中的文件或目录吗？";

// A selected file: 删除“x.txt”成功 / 删除“x.txt”失败 (the name as shown).
std::string selectedFileLine(std::string_view caption, bool deleted);

// An element of a collected tree, by its full path.
enum class TreeEntryKind { File, Directory };
// 删除“/pub/d/a.txt”文件成功, 删除“/pub/d”目录失败, ...
std::string treeEntryLine(std::string_view path, TreeEntryKind kind, bool deleted);

// 删除文件：3个
std::string deletedCountText(long long count);

// The last line of a run whose walk reached its bound:
// 列出的目录和文件已达上限（1000000个），删除已停止
std::string walkBoundLine(unsigned long long bound);

}  // namespace lumaro::remote_ops
