#include <libsecret/secret.h>

#include "platform/SecretLibrary.h"

LazyLibrary &SecretLibrary::library()
{
    static LazyLibrary *library = new LazyLibrary({REELCAST_LIBSECRET_SONAME}); // never closed
    return *library;
}

// Each function the keychain calls hands the call to libsecret's own.
#define FORWARD(function, ...) return SecretLibrary::library().call<function>(#function __VA_OPT__(, ) __VA_ARGS__)

GType secret_item_get_type()
{
    FORWARD(secret_item_get_type);
}

gboolean secret_item_set_secret_sync(SecretItem *self, SecretValue *value, GCancellable *cancellable, GError **error)
{
    FORWARD(secret_item_set_secret_sync, self, value, cancellable, error);
}

gboolean secret_service_clear_sync(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                                   GCancellable *cancellable, GError **error)
{
    FORWARD(secret_service_clear_sync, service, schema, attributes, cancellable, error);
}

SecretService *secret_service_get_sync(SecretServiceFlags flags, GCancellable *cancellable, GError **error)
{
    FORWARD(secret_service_get_sync, flags, cancellable, error);
}

SecretValue *secret_service_lookup_sync(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                                        GCancellable *cancellable, GError **error)
{
    FORWARD(secret_service_lookup_sync, service, schema, attributes, cancellable, error);
}

GList *secret_service_search_sync(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                                  SecretSearchFlags flags, GCancellable *cancellable, GError **error)
{
    FORWARD(secret_service_search_sync, service, schema, attributes, flags, cancellable, error);
}

gboolean secret_service_store_sync(SecretService *service, const SecretSchema *schema, GHashTable *attributes,
                                   const gchar *collection, const gchar *label, SecretValue *value,
                                   GCancellable *cancellable, GError **error)
{
    FORWARD(secret_service_store_sync, service, schema, attributes, collection, label, value, cancellable, error);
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
