// data: addresses as the web view reads them, and the ones an SVG's texts may name: the images
// an SVG embeds, which the web view draws with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quex {

/// What a data: address holds: its media type (lower case, no parameters) and its bytes.
struct DataImage {
  std::string mime;
  std::string bytes;
};

/// True of text that may name a data: address: spelled out (tabs and line breaks inside the
/// scheme aside) or behind a CSS escape.
bool may_name_data(std::string_view text);

/// The data: addresses that texts of an SVG (attribute values and style sheets, references
/// undone) may name, read every way they could be: a whole value (href, src), a candidate of a
/// srcset, a CSS string or url(), with CSS escapes undone first or not. Each once, in the order
/// found, as the web view reads it; only those with a comma ("data:" alone names nothing).
std::vector<std::string> embedded_addresses(const std::vector<std::string>& texts);

/// The media type and bytes of an address `embedded_addresses` gave, read as the web view reads
/// one: the fragment left off, the body percent-decoded and then, under ";base64",
/// base64-decoded. Nullopt when it does not decode.
std::optional<DataImage> decode_data_address(std::string_view url);

}  // namespace quex
