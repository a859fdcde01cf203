// The one writer of export files: a new file renamed into place, a stream for devices and
// pipes, or standard output. It never follows a link to replace what the link points at.
#pragma once

#include <string>
#include <string_view>

#include "result.hh"

namespace quex {

/// The output name that means standard output.
inline constexpr std::string_view kStandardOutput = "-";

/// How an output is written.
enum class OutputKind {
  standard_output,  // "-", or a name of the file standard output is (/dev/stdout): the bytes
                    // go to file descriptor 1
  stream,           // a device, FIFO or socket (not through a link), or a name in /dev or
                    // /proc: opened as it is, never created or replaced; a disk is refused
  replaced,         // anything else: a new file in the output's folder, renamed over the name
                    // (a link there is replaced, not followed)
};

/// How `path` would be written now.
OutputKind output_kind(const std::string& path);

/// True when both paths name one existing file (same device and inode, links followed).
bool same_file(const std::string& a, const std::string& b);

/// Writes `bytes` to `path` as `output_kind` says. A replaced file is written to a temporary
/// file beside it (created exclusively, mode 0666 less the umask) and renamed over the name;
/// on any failure the temporary file is removed and the name keeps what it had. Fails with the
/// system's description of what went wrong.
Result<bool> write_output(const std::string& path, std::string_view bytes);

}  // namespace quex
