// Reading a Markdown document: whole-file read, metadata, encoding, record.
#include "read_markdown.hh"

#include "encoding.hh"
#include "error_kinds.hh"
#include "file_io.hh"
#include "os_error.hh"
#include "path_text.hh"

namespace quex {

Result<MarkdownFile> read_markdown(const std::string& path) {
  FileRead read = read_regular_file(path);
  if (read.error) return Failure{error_kind("read_file").with(describe_os_error(read.error))};
  if (read.meta_error) return Failure{error_kind("read_meta").with(describe_os_error(read.meta_error))};
  // Decoded lossily, a binary file would show as garbage under a made-up encoding.
  if (looks_binary(read.bytes)) return Failure{error_kind("not_text").with(repair_utf8(path))};

  MarkdownFile file;
  file.size = static_cast<uint64_t>(read.meta.st_size);
  // Times before 1970 are reported as 0; fractions of a second are dropped.
  file.modified_at = read.meta.st_mtim.tv_sec > 0 ? static_cast<uint64_t>(read.meta.st_mtim.tv_sec) : 0;

  DecodedText decoded = decode_document(std::move(read.bytes));
  file.content = std::move(decoded.text);
  file.encoding = std::move(decoded.encoding);
  // Path texts travel as JSON text: bytes that are not UTF-8 are escaped, so the page can hand
  // the path back (to watch it, read its images, save beside it) and reach the same file.
  file.path = path_to_page(path);
  file.name = path_to_page(last_component(path));
  file.dir = path_to_page(parent_path(path).value_or(""));
  return file;
}

Json to_json(MarkdownFile f) {
  Json out = Json::object();
  out["path"] = std::move(f.path);
  out["name"] = std::move(f.name);
  out["dir"] = std::move(f.dir);
  out["content"] = std::move(f.content);
  out["encoding"] = std::move(f.encoding);
  out["size"] = f.size;
  out["modified_at"] = f.modified_at;
  return out;
}

}  // namespace quex
