// A display of its own for an export started where there is none (a server, a build job).
#pragma once

#include <sys/types.h>
#include <string>

namespace quex {

/// An Xvfb server this process started; stopped when it goes away.
class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay();

  /// True when DISPLAY or WAYLAND_DISPLAY names one already.
  static bool desktop_has_one();

  /// Starts Xvfb from PATH on a free display number and points DISPLAY at it. Returns the
  /// error text when there is no Xvfb or it does not come up.
  std::string start();

 private:
  pid_t pid_ = -1;
};

}  // namespace quex
