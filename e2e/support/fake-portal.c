// A stand-in for the desktop portal: its Settings interface answers that the reader prefers dark
// ("color-scheme" 1), and nothing else. Prints "ready" once it owns the portal's name.
#include <gio/gio.h>

static const char kInterface[] =
    "<node><interface name='org.freedesktop.portal.Settings'><method name='Read'>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
    "</method></interface></node>";

static void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                    const char* method, GVariant* args, GDBusMethodInvocation* call, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)method, (void)data;
  const char* ns = NULL;
  const char* key = NULL;
  // The & in the format borrows both strings from args, so they need no freeing and must not be
  // used once args is gone.
  g_variant_get(args, "(&s&s)", &ns, &key);
  // Read declares one out argument of type v, hence the outer (v); the number is wrapped in a
  // variant once more inside it, so a caller unwraps twice to reach uint32 1.
  if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0)
    g_dbus_method_invocation_return_value(call, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(1))));
  else
    g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound", "no such setting");
}

static const GDBusInterfaceVTable kVtable = {on_call, NULL, NULL, {0}};

static void on_bus(GDBusConnection* bus, const char* name, gpointer data) {
  (void)name, (void)data;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, NULL);
  // GDBus calls on_bus before it asks for the name, so the object can already answer when on_name
  // prints ready.
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &kVtable, NULL, NULL, NULL);
}

static void on_name(GDBusConnection* bus, const char* name, gpointer data) {
  (void)bus, (void)name, (void)data;
  g_print("ready\n");
}

int main(void) {
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, NULL, NULL, NULL);
  // Nothing here quits the loop, so the process serves until ended from outside.
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
