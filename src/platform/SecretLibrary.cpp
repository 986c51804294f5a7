/*
 * Supplies the keychain code with libsecret's functions and GIO's cancellables through library().
 * Each libsecret function defined here under libsecret's own name hands its arguments to
 * library().call with that same name. The two cancellable helpers look their GIO function up once
 * and do nothing useful, answering null or returning at once, when it is not found.
 */
#include <libsecret/secret.h>

#include "platform/SecretLibrary.h"

LazyLibrary &SecretLibrary::library()
{
    // Made on the first call and reached only through a leaked pointer, so no destructor runs at
    // exit and functions forwarded during teardown still find it.
    static LazyLibrary *library = new LazyLibrary({REELCAST_LIBSECRET_SONAME}); // never closed
    return *library;
}

GCancellable *SecretLibrary::newCancellable()
{
    // Looked up once, on the first call, into a function-local static; when the lookup gives null,
    // every call answers null without looking again.
    static const auto make = library().function<GCancellable *(*)()>("g_cancellable_new");
    return make ? make() : nullptr;
}

void SecretLibrary::cancel(GCancellable *cancellable)
{
    static const auto cancelNow = library().function<void (*)(GCancellable *)>("g_cancellable_cancel");
    // Does nothing when the function was not found or the cancellable is null, which is what
    // newCancellable answers without the library.
    if (cancelNow && cancellable)
        cancelNow(cancellable);
}

// Each function the keychain calls hands the call to libsecret's own.
#define FORWARD(function, ...) return SecretLibrary::library().call<function>(#function __VA_OPT__(, ) __VA_ARGS__)

// With no arguments __VA_OPT__ drops the comma, so this becomes
// library().call<secret_item_get_type>("secret_item_get_type"); the name serves as both template
// argument and looked-up string.
GType secret_item_get_type()
{
    FORWARD(secret_item_get_type);
}

void secret_item_set_secret(SecretItem *self, SecretValue *value, GCancellable *cancellable,
                            GAsyncReadyCallback callback, gpointer user_data)
{
    FORWARD(secret_item_set_secret, self, value, cancellable, callback, user_data);
}

gboolean secret_item_set_secret_finish(SecretItem *self, GAsyncResult *result, GError **error)
{
    FORWARD(secret_item_set_secret_finish, self, result, error);
}

void secret_service_clear(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                          GCancellable *cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    FORWARD(secret_service_clear, service, schema, attributes, cancellable, callback, user_data);
}

gboolean secret_service_clear_finish(SecretService *service, GAsyncResult *result, GError **error)
{
    FORWARD(secret_service_clear_finish, service, result, error);
}

void secret_service_get(SecretServiceFlags flags, GCancellable *cancellable, GAsyncReadyCallback callback,
                        gpointer user_data)
{
    FORWARD(secret_service_get, flags, cancellable, callback, user_data);
}

SecretService *secret_service_get_finish(GAsyncResult *result, GError **error)
{
    FORWARD(secret_service_get_finish, result, error);
}

void secret_service_lookup(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                           GCancellable *cancellable, GAsyncReadyCallback callback, gpointer user_data)
{
    FORWARD(secret_service_lookup, service, schema, attributes, cancellable, callback, user_data);
}

SecretValue *secret_service_lookup_finish(SecretService *service, GAsyncResult *result, GError **error)
{
    FORWARD(secret_service_lookup_finish, service, result, error);
}

void secret_service_search(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                           SecretSearchFlags flags, GCancellable *cancellable, GAsyncReadyCallback callback,
                           gpointer user_data)
{
    FORWARD(secret_service_search, service, schema, attributes, flags, cancellable, callback, user_data);
}

GList *secret_service_search_finish(SecretService *service, GAsyncResult *result, GError **error)
{
    FORWARD(secret_service_search_finish, service, result, error);
}

void secret_service_store(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                          const gchar *collection, const gchar *label, SecretValue *value, GCancellable *cancellable,
                          GAsyncReadyCallback callback, gpointer user_data)
{
    FORWARD(secret_service_store, service, schema, attributes, collection, label, value, cancellable, callback,
            user_data);
}

gboolean secret_service_store_finish(SecretService *service, GAsyncResult *result, GError **error)
{
    FORWARD(secret_service_store_finish, service, result, error);
}

const gchar *secret_value_get(SecretValue *value, gsize *length)
{
    FORWARD(secret_value_get, value, length);
}

SecretValue *secret_value_new(const gchar *secret, gssize length, const gchar *content_type)
{
    FORWARD(secret_value_new, secret, length, content_type);
}

void secret_value_unref(gpointer value)
{
    FORWARD(secret_value_unref, value);
}
