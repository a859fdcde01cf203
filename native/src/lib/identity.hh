// The program's identity, fixed in one place.
#pragma once

namespace quex::identity {

inline constexpr const char* kProductName = "QUEX";
/// The build's version: the project version CMake declares.
inline constexpr const char* kVersion = QUEX_VERSION;
inline constexpr const char* kDescription = "QUEX - Folioscope, 通用 Markdown 查看器";
/// Names the per-user configuration and data folders.
inline constexpr const char* kIdentifier = "io.github.quex.viewer";
/// The page's origin: our own URI scheme and host.
inline constexpr const char* kScheme = "quex";
inline constexpr const char* kPageOrigin = "quex://app";
inline constexpr const char* kPageUri = "quex://app/index.html";
/// The page's one frame: the document the diagram engine draws in.
inline constexpr const char* kDiagramFrameUri = "quex://app/diagrams.html";
/// The only window's label in the window-state file.
inline constexpr const char* kWindowLabel = "main";

}  // namespace quex::identity
