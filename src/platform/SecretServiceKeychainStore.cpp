// libsecret's GLib headers first: Qt's keyword macros (signals, slots) clash with GDBus.
#include <libsecret/secret.h>

#include "platform/SecretServiceKeychainStore.h"

#include "platform/MemoryKeychainStore.h"

#include <QDBusConnection>
#include <QDBusError>

#include <memory>

QS_DEFINE_LOGGING(SecretServiceKeychainStore, 7)

namespace {
const char *const ServiceAttribute = "service";
const char *const AccountAttribute = "account";
const char *const GroupAttribute = "group";
const char *const GenericAttribute = "generic";

const SecretSchema *schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.quellmoorsoftware.reelcast.KeychainItem";
        s.flags = SECRET_SCHEMA_NONE; // items of other schemas never match
        s.attributes[0] = {ServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {AccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {GroupAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[3] = {GenericAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct HashTableUnref
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// A GError that frees itself; message() is safe to log (libsecret never puts secrets in it).
class Error
{
public:
    ~Error()
    {
        if (error_)
            g_error_free(error_);
    }
    GError **out() { return &error_; }
    bool isSet() const { return error_ != nullptr; }
    QString message() const { return error_ ? QString::fromUtf8(error_->message) : QString(); }

private:
    GError *error_ = nullptr;
};

void insert(GHashTable *table, const char *name, const QByteArray &value)
{
    g_hash_table_insert(table, g_strdup(name), g_strndup(value.constData(), gsize(value.size())));
}

// The attributes an item is stored with, or a search for the query's items: the group and the
// generic bytes narrow a search only when they are set.
enum class Use { Store, Search, ExactItem };
Attributes attributesFor(const KeychainQuery &query, Use use)
{
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    insert(table.get(), ServiceAttribute, query.service.toUtf8());
    insert(table.get(), AccountAttribute, query.account.toBase64());
    if (use != Use::Search || !query.accessGroup.isEmpty())
        insert(table.get(), GroupAttribute, query.accessGroup.toUtf8());
    if (use == Use::Store || (use == Use::Search && !query.generic.isEmpty()))
        insert(table.get(), GenericAttribute, query.generic.toBase64());
    return table;
}

Value valueFor(const QByteArray &data)
{
    return Value(secret_value_new(data.constData(), data.size(), "application/octet-stream"));
}

// A search's items (SecretItem), released with the list.
struct ItemListFree
{
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;
} // namespace

int SecretServiceKeychainStore::copyMatching(const KeychainQuery &query, QByteArray *data)
{
    QMutexLocker locker(&mutex_);
    const Attributes attributes = attributesFor(query, Use::Search);
    Error error;
    const Value value(secret_service_lookup_sync(nullptr, schema(), attributes.get(), nullptr, error.out()));
    if (error.isSet()) {
        QSLogError("Secret Service lookup for %@ failed: %@", query.service, error.message());
        return IOError;
    }
    if (!value)
        return ItemNotFound;
    if (data) {
        gsize length = 0;
        const gchar *bytes = secret_value_get(value.get(), &length);
        *data = QByteArray(bytes, qsizetype(length));
    }
    return Success;
}

int SecretServiceKeychainStore::add(const KeychainQuery &attributes, const QByteArray &data)
{
    if (attributes.service.isEmpty() || attributes.account.isEmpty())
        return Param;
    QMutexLocker locker(&mutex_);
    Error searchError;
    const ItemList existing(secret_service_search_sync(nullptr, schema(),
                                                       attributesFor(attributes, Use::ExactItem).get(),
                                                       SECRET_SEARCH_NONE, nullptr, searchError.out()));
    if (searchError.isSet()) {
        QSLogError("Secret Service search for %@ failed: %@", attributes.service, searchError.message());
        return IOError;
    }
    if (existing)
        return DuplicateItem;
    const QString label = QStringLiteral("Reelcast: %1").arg(attributes.service);
    Error error;
    if (!secret_service_store_sync(nullptr, schema(), attributesFor(attributes, Use::Store).get(),
                                   SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(), valueFor(data).get(),
                                   nullptr, error.out())) {
        QSLogError("Secret Service could not store %@: %@", attributes.service, error.message());
        return IOError;
    }
    return Success;
}

int SecretServiceKeychainStore::update(const KeychainQuery &query, const QByteArray &data)
{
    QMutexLocker locker(&mutex_);
    Error searchError;
    const ItemList items(secret_service_search_sync(nullptr, schema(), attributesFor(query, Use::Search).get(),
                                                    SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                                    nullptr, searchError.out()));
    if (searchError.isSet()) {
        QSLogError("Secret Service search for %@ failed: %@", query.service, searchError.message());
        return IOError;
    }
    if (!items)
        return ItemNotFound;
    const Value value = valueFor(data);
    for (GList *entry = items.get(); entry; entry = entry->next) {
        Error error;
        if (!secret_item_set_secret_sync(SECRET_ITEM(entry->data), value.get(), nullptr, error.out())) {
            QSLogError("Secret Service could not update %@: %@", query.service, error.message());
            return IOError;
        }
    }
    return Success;
}

int SecretServiceKeychainStore::remove(const KeychainQuery &query)
{
    QMutexLocker locker(&mutex_);
    Error error;
    const bool removed = secret_service_clear_sync(nullptr, schema(), attributesFor(query, Use::Search).get(),
                                                   nullptr, error.out());
    if (error.isSet()) {
        QSLogError("Secret Service could not remove %@: %@", query.service, error.message());
        return IOError;
    }
    return removed ? Success : ItemNotFound;
}

bool SecretServiceKeychainStore::serviceAnswers(QString *reason)
{
    // Without a session bus no Secret Service can answer: libsecret is not even opened.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (reason)
            *reason = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
        return false;
    }
    Error error;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out());
    if (!service) {
        if (reason)
            *reason = error.isSet() ? error.message() : QStringLiteral("no answer");
        return false;
    }
    g_object_unref(service);
    return true;
}

bool SecretServiceKeychainStore::installForSecrets()
{
    static const bool usesService = [] {
        QString reason;
        if (serviceAnswers(&reason)) {
            // Never destroyed: secrets() may be asked while statics are torn down at exit.
            KeychainStore::setSecrets(new SecretServiceKeychainStore);
            QSLogInfo("Passwords are kept in the Secret Service");
            return true;
        }
        KeychainStore::setSecrets(new MemoryKeychainStore);
        QSLogWarn("No Secret Service answered (%@): passwords are kept in memory for this session only", reason);
        return false;
    }();
    return usesService;
}
