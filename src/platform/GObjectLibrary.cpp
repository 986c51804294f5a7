/*
 * Defines the GLib object functions the program calls, each handing the call to the function of
 * the same declaration in the GObject library, which opens on first use. Without the library the
 * call does nothing, and a function with a result answers a zero value.
 */
#include "platform/GObjectLibrary.h"

#include <glib-object.h>

#include <cstdarg>

LazyLibrary &GObjectLibrary::library()
{
    static LazyLibrary *library = new LazyLibrary({REELCAST_GOBJECT_SONAME}); // never closed
    return *library;
}

// Each function hands the call to the library's own; the ones with a variable argument list to
// their forms that take the list.
#define FORWARD(function, ...) return GObjectLibrary::library().call<function>(#function __VA_OPT__(, ) __VA_ARGS__)

void g_object_unref(gpointer object)
{
    FORWARD(g_object_unref, object);
}

GTypeInstance *g_type_check_instance_cast(GTypeInstance *instance, GType iface_type)
{
    FORWARD(g_type_check_instance_cast, instance, iface_type);
}

void g_object_set(gpointer object, const gchar *first_property_name, ...)
{
    // A variable argument list cannot be passed on as it is, so it is captured here and given to
    // the _valist form, which reads name and value pairs up to GLib's terminating null name.
    va_list arguments;
    va_start(arguments, first_property_name);
    GObjectLibrary::library().call<g_object_set_valist>("g_object_set_valist", static_cast<GObject *>(object),
                                                         first_property_name, arguments);
    va_end(arguments);
}

void g_object_get(gpointer object, const gchar *first_property_name, ...)
{
    va_list arguments;
    va_start(arguments, first_property_name);
    GObjectLibrary::library().call<g_object_get_valist>("g_object_get_valist", static_cast<GObject *>(object),
                                                         first_property_name, arguments);
    va_end(arguments);
}
