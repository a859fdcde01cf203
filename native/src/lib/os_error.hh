// The system's description of an error number, as the page shows it.
#pragma once

#include <string>

namespace quex {

/// "<C library message> (os error N)" for an errno value. The one platform-specific
/// place for error descriptions.
std::string describe_os_error(int err);

}  // namespace quex
