// The JSON the host and the page exchange, and its text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quex {

using Json = nlohmann::ordered_json;

/// Serialises JSON compactly; never throws on text that slipped through unrepaired.
std::string json_text(const Json& value);

}  // namespace quex
