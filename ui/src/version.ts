// The program's version, as the build read it from the project's one declaration (CMake's project line).

/** The full version, as `quex --version` prints it. */
export const APP_VERSION: string = __QUEX_VERSION__;

/** Major and minor only, for short labels. */
export const SHORT_VERSION = APP_VERSION.split(".").slice(0, 2).join(".");
