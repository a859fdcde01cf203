// Error descriptions from the C library.
#include "os_error.hh"

#include <cstring>

namespace quex {

std::string describe_os_error(int err) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(err) + ")";
}

}  // namespace quex
