// The allow-list gate in front of the system's URL opener.
#include "open_external.hh"

#include "text.hh"

namespace quex {

Result<std::monostate> open_external(const std::string& url, const UrlOpener& opener) {
  const std::string lower = to_lower_unicode(url);
  const bool allowed =
      lower.size() >= 7 && (lower.starts_with("http://") ||
                            (lower.size() > 7 && lower.starts_with("https://")) ||
                            lower.starts_with("mailto:"));
  if (!allowed) return Failure{"已阻止非白名单协议链接: " + url};
  if (std::optional<std::string> err = opener(url)) return Failure{"打开链接失败: " + *err};
  return std::monostate{};
}

}  // namespace quex
