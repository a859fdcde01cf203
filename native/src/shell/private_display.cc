// Xvfb started on a free display number it reports itself (-displayfd), ended with the process.
#include "private_display.hh"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quex {
namespace {

bool set_in_environment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Reads the display number Xvfb writes once it accepts connections; empty when it exits first.
std::string read_display_number(int fd) {
  std::string number;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') number += c;
  return number;
}

}  // namespace

bool PrivateDisplay::desktop_has_one() {
  return set_in_environment("DISPLAY") || set_in_environment("WAYLAND_DISPLAY");
}

std::string PrivateDisplay::start() {
  g_autofree char* xvfb = g_find_program_in_path("Xvfb");
  if (!xvfb)
    return "no display to draw the document on: DISPLAY and WAYLAND_DISPLAY are unset and Xvfb is not "
           "installed (Debian package xvfb)";
  int fds[2];
  if (pipe(fds) != 0) return "cannot start Xvfb: no pipe";
  const std::string fd_text = std::to_string(fds[1]);
  std::vector<const char*> argv = {xvfb,      "-displayfd", fd_text.c_str(), "-nolisten", "tcp",
                                   "-screen", "0",          "1280x1024x24",  nullptr};
  pid_ = fork();
  if (pid_ == 0) {
    // Ended with this process even when it is killed and has no chance to end the server itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    // The server's own chatter is not the export's output.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execv(xvfb, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return "cannot start Xvfb";
  }
  const std::string number = read_display_number(fds[0]);
  close(fds[0]);
  if (number.empty()) return "Xvfb did not start";
  setenv("DISPLAY", (":" + number).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return "";
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace quex
