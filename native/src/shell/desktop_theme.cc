// org.freedesktop.portal.Settings: "color-scheme" in "org.freedesktop.appearance" is 0 (no
// preference), 1 (prefer dark) or 2 (prefer light).
#include "desktop_theme.hh"

#include <gtk/gtk.h>

#include <cstdlib>

namespace quex {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// The portal answers at once when it runs; a start-up never waits longer for it.
constexpr int kReadTimeoutMs = 300;

// A bus address is known or the usual socket exists: connecting then starts nothing.
bool session_bus_running() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  g_autofree char* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  return g_file_test(socket, G_FILE_TEST_EXISTS);
}

// The portal wraps the value in one or two variants, depending on its version.
void apply_scheme(GVariant* value) {
  g_autoptr(GVariant) inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  if (!g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) return;
  const gboolean dark = g_variant_get_uint32(inner) == 1;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer) {
  const char* ns = nullptr;
  const char* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) apply_scheme(value);
}

}  // namespace

void follow_portal_color_scheme() {
  if (!session_bus_running()) return;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, kPortal, kPath, kSettings, "Read", g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kReadTimeoutMs, nullptr, nullptr);
  if (!reply) return;  // no portal, or one without the setting: GTK's own settings stand
  g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
  apply_scheme(value);
  // The connection is the process's shared one and lives on with the subscription.
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
}

}  // namespace quex
