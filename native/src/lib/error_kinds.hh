// The kinds of error text the host gives the page. Each text begins with its kind's prefix; the
// detail after it is the system's description or the input, as it stands.
#pragma once

#include <string>
#include <string_view>

namespace quex {

/// Who reads an error of this kind.
enum class ErrorReader {
  /// The page says it in the reader's language (it matches the prefix).
  reader,
  /// The page never shows it (an image it cannot read is simply not drawn).
  unshown,
  /// A fault of the page or a refusal by the host, shown as it stands (English).
  developer,
};

/// One kind of error text.
struct ErrorKind {
  std::string_view name;
  std::string_view prefix;
  ErrorReader reader;

  /// The error text: the prefix, then `detail`.
  std::string with(std::string_view detail) const { return std::string(prefix).append(detail); }
  /// The error text of a kind that takes no detail.
  std::string text() const { return std::string(prefix); }
};

/// Every kind the host gives; adding one is a row here (and, for the reader, a text in the page).
inline constexpr ErrorKind kErrorKinds[] = {
    {"read_file", "无法读取文件: ", ErrorReader::reader},
    {"read_meta", "无法读取元信息: ", ErrorReader::reader},
    {"not_text", "不是文本文件: ", ErrorReader::reader},
    {"link_scheme", "已阻止非白名单协议链接: ", ErrorReader::reader},
    {"link_invalid", "已阻止无效链接: ", ErrorReader::reader},
    {"link_failed", "打开链接失败: ", ErrorReader::reader},
    {"not_absolute", "不是绝对路径: ", ErrorReader::reader},
    {"not_local_link", "不是本地文件链接: ", ErrorReader::reader},
    {"bad_file_link", "无效的文件链接: ", ErrorReader::reader},
    {"no_file", "文件不存在: ", ErrorReader::reader},
    {"no_access", "无法访问文件: ", ErrorReader::reader},
    {"not_regular", "不是普通文件: ", ErrorReader::reader},
    {"in_viewer", "应在查看器中打开: ", ErrorReader::reader},
    {"executable", "已阻止打开可执行文件: ", ErrorReader::reader},
    {"open_failed", "打开文件失败: ", ErrorReader::reader},
    {"not_markdown", "不是 Markdown 文档: ", ErrorReader::reader},
    {"window_kind", "新窗口无法打开此类文件: ", ErrorReader::reader},
    {"window_failed", "打开新窗口失败: ", ErrorReader::reader},
    {"not_folder", "不是文件夹: ", ErrorReader::reader},
    {"read_folder", "无法读取文件夹: ", ErrorReader::reader},
    {"image_bytes", "图片文件过大: ", ErrorReader::reader},
    {"image_pixels", "图片尺寸过大: ", ErrorReader::reader},
    {"svg_complex", "SVG 图片过于复杂: ", ErrorReader::reader},
    {"asset_missing", "资源不存在: ", ErrorReader::unshown},
    {"asset_no_folder", "无法确定文件目录", ErrorReader::unshown},
    {"asset_traversal", "非法路径(路径穿越被阻止)", ErrorReader::unshown},
    {"asset_outside", "资源不在当前文档目录范围内", ErrorReader::unshown},
    {"permission_denied", "permission denied: ", ErrorReader::developer},
    {"invalid_argument", "invalid argument ", ErrorReader::developer},
    {"invalid_message", "invalid message: ", ErrorReader::developer},
    {"unknown_command", "unknown command: ", ErrorReader::developer},
    {"internal_error", "internal error in command ", ErrorReader::developer},
    {"cannot_write", "cannot write ", ErrorReader::developer},
    {"cannot_list", "cannot list the folder: ", ErrorReader::developer},
    {"printing_failed", "printing failed: ", ErrorReader::developer},
    {"printed_nothing", "printing wrote nothing", ErrorReader::developer},
    {"print_temporary", "cannot make a temporary file: ", ErrorReader::developer},
    {"print_temporary_name", "cannot name the temporary file: ", ErrorReader::developer},
};

/// The kind named `name`; a name not in the table does not compile.
consteval const ErrorKind& error_kind(std::string_view name) {
  for (const ErrorKind& kind : kErrorKinds)
    if (kind.name == name) return kind;
  throw "no such error kind";
}

}  // namespace quex
