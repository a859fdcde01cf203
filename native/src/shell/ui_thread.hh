// The one place that moves work from other threads onto the GTK main thread.
#pragma once

#include <functional>

namespace quex {

/// Runs `fn` on the main thread at its next iteration; safe to call from any thread.
void run_on_ui_thread(std::function<void()> fn);

}  // namespace quex
