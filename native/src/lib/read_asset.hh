// The `read_asset` and `read_image_box` commands: a local image of the document as a data URL,
// and the box it declares.
#pragma once

#include <optional>
#include <string>

#include "image_box.hh"
#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// The asset as the page uses it.
struct AssetData {
  std::string data_url;
};

/// Resolves `rel_path` (as written in the rendered HTML) against the folder of `md_path`,
/// refuses anything outside that folder, and reads the file. With an open folder
/// (`folder_root` not empty) a document lying in it may reach anything under `folder_root`
/// instead, so a book's chapters share its images; a document elsewhere keeps its own folder.
/// Both are compared lexically, component by component. Errors are the fixed texts
/// "无法确定文件目录", "非法路径(路径穿越被阻止)", "资源不在当前文档目录范围内" and
/// "资源不存在: " + rel_path. An image too big for the page to decode safely (the bounds of
/// `ImageLimits`) is refused, with rel_path, as "图片文件过大: " (its bytes), "图片尺寸过大: " (its
/// pixels) or "SVG 图片过于复杂: " (the elements it draws, or entities it declares).
Result<AssetData> read_asset(const std::string& md_path, const std::string& rel_path,
                             const std::string& folder_root = {});

/// The box of an image, before its data is read: nothing when its bytes do not tell.
struct AssetBox {
  std::optional<ImageBox> box;
};

/// The box `rel_path`'s image declares in its header (see `image_box`), the file found and
/// contained exactly as by `read_asset`, with the same texts for a refused or missing one. Only
/// the first bytes are read, unless the size lies further in.
Result<AssetBox> read_image_box(const std::string& md_path, const std::string& rel_path,
                                const std::string& folder_root = {});

/// The MIME type for a file extension (any case); "application/octet-stream" when unknown.
std::string mime_for_extension(const std::string& extension);

Json to_json(AssetData asset);
Json to_json(AssetBox asset);

}  // namespace quex
