// The `read_markdown` command: one document read whole and decoded.
#pragma once

#include <cstdint>
#include <string>

#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// One read document, serialised with its members in this order.
struct MarkdownFile {
  std::string path;
  std::string name;
  std::string dir;
  std::string content;
  std::string encoding;
  uint64_t size = 0;
  uint64_t modified_at = 0;
};

/// Reads and decodes the file at `path` (relative to the current folder). Errors:
/// "无法读取文件: …" and "无法读取元信息: …" with the system's description, and
/// "不是文本文件: …" with the path when the file's start looks binary (see `looks_binary`).
Result<MarkdownFile> read_markdown(const std::string& path);

/// The record as the JSON object the page receives.
Json to_json(MarkdownFile file);

}  // namespace quex
