// The `open_local` and `open_window` commands: a linked file handed to the desktop, a linked
// document shown in a second window.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "result.hh"

namespace quex {

/// Starts something for a local file (the desktop's default application, another window of this
/// program); returns the failure description, or nullopt once it is on its way.
using PathLauncher = std::function<std::optional<std::string>(const std::string& path)>;

/// Hands the file `path` leads to (links resolved) to `launcher` when `path` is absolute and names
/// a regular file that we can read, that would not run (`examine_for_desktop`: no launcher,
/// program or script by content, execute bits or name) and that is not a document the viewer
/// shows itself (`is_markdown_name`). Errors, each followed by the path:
///   "不是绝对路径: "        empty or relative;
///   "文件不存在: "          nothing there, or a dangling link;
///   "无法访问文件: "        it cannot be looked at or read (permissions, a name too long);
///   "不是普通文件: "        a folder, socket, device or FIFO;
///   "已阻止打开可执行文件: "  a launcher, a program or a script;
///   "应在查看器中打开: "     a document the viewer opens itself;
/// and "打开文件失败: " with the launcher's description.
Result<std::monostate> open_local(const std::string& path, const PathLauncher& launcher);

/// Hands `path` to `launcher` when it is absolute and names a regular file that a second window
/// opens from its command line: a Markdown name by `is_markdown_name` and by
/// `is_markdown_argument` (the command line takes only .md, .markdown, .mdown and .mkd). Errors,
/// each followed by the path: "不是绝对路径: ", "文件不存在: ", "无法访问文件: ",
/// "不是普通文件: ", "不是 Markdown 文档: " (not a Markdown name at all),
/// "新窗口无法打开此类文件: " (a Markdown name the command line does not take, "notes.txt",
/// "LICENSE"); and "打开新窗口失败: " with the launcher's description.
Result<std::monostate> open_window(const std::string& path, const PathLauncher& launcher);

}  // namespace quex
