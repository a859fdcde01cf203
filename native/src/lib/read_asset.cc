// Resolving, containing and reading a document's local image.
#include "read_asset.hh"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base64.hh"
#include "error_kinds.hh"
#include "file_io.hh"
#include "image_box.hh"
#include "image_refusal.hh"
#include "media_types.hh"
#include "path_text.hh"

namespace quex {
namespace {

constexpr const ErrorKind& kNoFolder = error_kind("asset_no_folder");
constexpr const ErrorKind& kTraversal = error_kind("asset_traversal");
constexpr const ErrorKind& kOutside = error_kind("asset_outside");
constexpr const ErrorKind& kFileTooLarge = error_kind("image_bytes");
constexpr const ErrorKind& kMissing = error_kind("asset_missing");
constexpr ImageLimits kImageLimits{};
constexpr size_t kBoxHeadBytes = 64 * 1024;

// Lexical normalisation: "." skipped, ".." removes the last name and may not climb past the root.
Result<std::vector<std::string>> normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (out.empty() || (out.size() == 1 && out[0] == "/")) return Failure{kTraversal.text()};
      out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string join_components(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += part;
  }
  return out;
}

std::string absolute(const std::string& path) {
  if (is_absolute_path(path)) return path;
  return path.empty() ? current_folder() : current_folder() + "/" + path;
}

bool starts_with(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Rust-like extension: none for "name" and ".hidden".
std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}

// An image whose decoding would take far more memory than a page can spare: the reason, with
// the reference; nothing for the rest. Rasters are known by their bytes, whatever the name says.
std::optional<std::string> image_refusal_text(std::string_view bytes, const std::string& mime,
                                              const std::string& rel_path) {
  switch (image_refusal(bytes, mime, kImageLimits)) {
    case ImageRefusal::bytes: return kFileTooLarge.with(rel_path);
    case ImageRefusal::pixels: return error_kind("image_pixels").with(rel_path);
    case ImageRefusal::svg: return error_kind("svg_complex").with(rel_path);
    case ImageRefusal::none: break;
  }
  return std::nullopt;
}

// Only a JPEG (metadata segments before its frame) or markup (a long prolog before the root)
// may declare its size past the first bytes; any other file is not read further for it.
bool size_may_lie_further(std::string_view head) {
  return head.starts_with("\xFF\xD8\xFF") || head.find('<') != std::string_view::npos;
}

}  // namespace

std::string mime_for_extension(const std::string& extension) {
  // Only pictures: anything else a document names is plain bytes to the page.
  const MediaType* row = find_media_type(extension);
  return row && row->kind == MediaKind::image ? row->type : kUnknownMediaType;
}

namespace {

// The file `rel_path` names for document `md_path`, contained as `read_asset` describes.
Result<std::string> asset_file(const std::string& md_path, const std::string& rel_path,
                               const std::string& folder_root) {
  // The base folder, always absolute.
  std::optional<std::string> parent = parent_path(md_path);
  if (!parent) return Failure{kNoFolder.text()};
  const std::string base = absolute(*parent);

  // Slashes, percent-decoding, and no leading slash: a reference is always relative.
  std::string ref = rel_path;
  for (char& c : ref)
    if (c == '\\') c = '/';
  ref = percent_decode(ref);
  // A NUL would end the name at the system call ("in.png%00.txt" reads "in.png"): never a path.
  if (!is_valid_utf8(ref) || ref.find('\0') != std::string::npos) return Failure{kTraversal.text()};
  ref.erase(0, std::min(ref.find_first_not_of('/'), ref.size()));

  // Joined and normalised lexically; nothing is looked up on the disk.
  std::vector<std::string> joined = path_components(base);
  for (auto& part : path_components(ref)) joined.push_back(std::move(part));
  auto normal = normalise(joined);
  if (!normal.ok()) return Failure{normal.error()};

  // Contained, component by component, exactly. The base is normalised the same way, so a
  // document opened as "../docs/a.md" still contains its own images.
  auto base_normal = normalise(path_components(base));
  if (!base_normal.ok()) return Failure{base_normal.error()};
  std::vector<std::string> boundary = std::move(base_normal).value();
  // The open folder widens the boundary only for its own documents.
  if (!folder_root.empty()) {
    auto root = normalise(path_components(absolute(folder_root)));
    if (root.ok() && starts_with(boundary, root.value())) boundary = std::move(root).value();
  }
  const auto& target = normal.value();
  if (!starts_with(target, boundary)) return Failure{kOutside.text()};
  return join_components(target);
}

}  // namespace

Result<AssetData> read_asset(const std::string& md_path, const std::string& rel_path, const std::string& folder_root) {
  const Result<std::string> found = asset_file(md_path, rel_path, folder_root);
  if (!found.ok()) return Failure{found.error()};
  const std::string& file = found.value();
  // Read, typed by its extension, encoded.
  FileRead read = read_regular_file(file, kImageLimits.max_bytes);
  if (read.error == EFBIG) return Failure{kFileTooLarge.with(rel_path)};
  if (read.error || read.meta_error) return Failure{kMissing.with(rel_path)};
  const std::string mime = mime_for_extension(extension_of(file.substr(file.rfind('/') + 1)));
  if (auto refused = image_refusal_text(read.bytes, mime, rel_path)) return Failure{std::move(*refused)};
  AssetData asset;
  asset.data_url.reserve(5 + mime.size() + 8 + (read.bytes.size() + 2) / 3 * 4);
  asset.data_url += "data:";
  asset.data_url += mime;
  asset.data_url += ";base64,";
  append_base64(asset.data_url, read.bytes);
  return asset;
}

Result<AssetBox> read_image_box(const std::string& md_path, const std::string& rel_path,
                                const std::string& folder_root) {
  const Result<std::string> found = asset_file(md_path, rel_path, folder_root);
  if (!found.ok()) return Failure{found.error()};
  // Sizes sit in the first bytes of nearly every image; only one with a long preamble (a JPEG's
  // large metadata, an SVG's long comment) is read whole, within the bound read_asset keeps.
  FileRead read = read_regular_file_head(found.value(), kBoxHeadBytes);
  if (read.error || read.meta_error) return Failure{kMissing.with(rel_path)};
  AssetBox out{image_box(read.bytes)};
  if (out.box || read.bytes.size() < kBoxHeadBytes || !size_may_lie_further(read.bytes)) return out;
  read = read_regular_file(found.value(), kImageLimits.max_bytes);
  if (read.error == EFBIG) return Failure{kFileTooLarge.with(rel_path)};
  if (read.error || read.meta_error) return Failure{kMissing.with(rel_path)};
  return AssetBox{image_box(read.bytes)};
}

Json to_json(AssetBox asset) {
  if (!asset.box) return Json(nullptr);
  Json out = Json::object();
  out["width"] = asset.box->width;
  out["height"] = asset.box->height;
  out["ratio_only"] = asset.box->ratio_only;
  return out;
}

Json to_json(AssetData asset) {
  Json out = Json::object();
  out["data_url"] = std::move(asset.data_url);
  return out;
}

}  // namespace quex
