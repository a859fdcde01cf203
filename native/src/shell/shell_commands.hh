// The shell's command table: the commands that need the window, beside the core's.
#pragma once

#include <span>
#include <string_view>

#include "command_table.hh"

namespace quex {

struct Shell;
using ShellCommand = CommandRow<Shell>;

/// Every shell command, in the table's order.
std::span<const ShellCommand> shell_commands();

/// The shell command named `name`, or null.
const ShellCommand* find_shell_command(std::string_view name);

}  // namespace quex
