// libsecret's GLib headers first: Qt's keyword macros (signals, slots) clash with GDBus.
#include <libsecret/secret.h>

#include "platform/SecretServiceKeychainStore.h"

#include "platform/MainThread.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/ProcessTeardown.h"
#include "platform/SecretLibrary.h"
#include "platform/Scheduler.h"

#include <QDBusConnection>
#include <QDBusError>

#include <map>
#include <memory>
#include <optional>

QS_DEFINE_LOGGING(SecretServiceKeychainStore, 7)
// The callbacks below log on the store's channel.
QS_LOGGING_AS(SecretServiceKeychainStore)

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

// One operation on its way: what its steps need, and how it answers.
struct Call
{
    QString about; // what the log names: the item's service
    KeychainQuery query;
    QByteArray data;
    KeychainStore::Reply reply;
    GCancellable *cancellable = nullptr;
    Scheduler::TaskId limit = 0;
    ItemList items; // an update's items, and the next one to write
    GList *nextItem = nullptr;
};

// The calls waiting for libsecret, by the number their callbacks carry as user data. A callback
// whose call has been answered already (given up, or cancelled at exit) finds none and only
// releases what it was given. Main thread only; never destroyed, as a callback may come late.
std::map<quint64, Call> &calls()
{
    static auto *waiting = new std::map<quint64, Call>;
    return *waiting;
}

gpointer tagOf(quint64 id)
{
    return GSIZE_TO_POINTER(gsize(id));
}

Call *callFor(gpointer tag)
{
    const auto found = calls().find(quint64(GPOINTER_TO_SIZE(tag)));
    return found == calls().end() ? nullptr : &found->second;
}

std::optional<Call> take(gpointer tag)
{
    const auto found = calls().find(quint64(GPOINTER_TO_SIZE(tag)));
    if (found == calls().end())
        return std::nullopt;
    Call call = std::move(found->second);
    calls().erase(found);
    return call;
}

void release(Call &call)
{
    Scheduler::current().cancel(call.limit);
    if (call.cancellable)
        g_object_unref(call.cancellable);
}

// The call's one answer.
void conclude(gpointer tag, int status, const QByteArray &data = QByteArray())
{
    std::optional<Call> call = take(tag);
    if (!call)
        return;
    release(*call);
    call->reply(status, data);
}

// A keyring waiting for its prompt may wait for good: the call is answered as failed and
// cancelled, which makes libsecret dismiss the prompt (gnome-keyring 42 aborts on an assertion of
// its own at that, and the session starts it again when next asked; libsecret 0.20, meeting the
// vanished service, then prints GLib criticals about its own tasks). It is out of the list before
// the cancel, as libsecret may answer that at once: the cancelled call's own answer finds none.
void giveUp(gpointer tag)
{
    std::optional<Call> call = take(tag);
    if (!call)
        return;
    QSLogError("Secret Service did not answer about %@ within %d s: given up", call->about,
               int(SecretServiceKeychainStore::CallLimitMs / 1000));
    SecretLibrary::cancel(call->cancellable);
    release(*call);
    call->reply(KeychainStore::IOError, QByteArray());
}

gpointer begin(const QString &about, const KeychainQuery &query, const QByteArray &data, KeychainStore::Reply reply)
{
    static quint64 lastId = 0;
    const quint64 id = ++lastId;
    if (calls().empty())
        ProcessTeardown::add(&SecretServiceKeychainStore::cancelAll);
    Call &call = calls()[id];
    call.about = about;
    call.query = query;
    call.data = data;
    call.reply = std::move(reply);
    call.cancellable = SecretLibrary::newCancellable();
    call.limit = Scheduler::current().schedule(SecretServiceKeychainStore::CallLimitMs, [id] { giveUp(tagOf(id)); });
    return tagOf(id);
}

// The call a step of libsecret's belongs to, when that step succeeded. When it failed, the
// failure is logged and the call answered with it. Null when the call was answered already (given
// up, or cancelled at exit) or has failed now.
Call *goOn(gpointer tag, const Error &error, const char *failure)
{
    Call *call = callFor(tag);
    if (call && error.isSet()) {
        QSLogError("Secret Service %@ %@: %@", QString::fromLatin1(failure), call->about, error.message());
        conclude(tag, KeychainStore::IOError);
        return nullptr;
    }
    return call;
}

void lookedUp(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    const Value value(secret_service_lookup_finish(nullptr, result, error.out()));
    if (!goOn(tag, error, "could not look up"))
        return;
    if (!value) {
        conclude(tag, KeychainStore::ItemNotFound);
        return;
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    conclude(tag, KeychainStore::Success, QByteArray(bytes, qsizetype(length)));
}

void stored(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    secret_service_store_finish(nullptr, result, error.out());
    if (goOn(tag, error, "could not store"))
        conclude(tag, KeychainStore::Success);
}

// An add: only when no item with the same service, account and group is there.
void searchedBeforeAdding(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    const ItemList existing(secret_service_search_finish(nullptr, result, error.out()));
    const Call *call = goOn(tag, error, "could not search for");
    if (!call)
        return;
    if (existing) {
        conclude(tag, KeychainStore::DuplicateItem);
        return;
    }
    const QByteArray label = QStringLiteral("Reelcast: %1").arg(call->query.service).toUtf8();
    secret_service_store(nullptr, schema(), attributesFor(call->query, Use::Store).get(), SECRET_COLLECTION_DEFAULT,
                         label.constData(), valueFor(call->data).get(), call->cancellable, &stored, tag);
}

void secretSet(GObject *source, GAsyncResult *result, gpointer tag);

// An update writes its items one after the other.
void setNextSecret(gpointer tag)
{
    Call *call = callFor(tag);
    if (!call->nextItem) {
        conclude(tag, KeychainStore::Success);
        return;
    }
    SecretItem *item = SECRET_ITEM(call->nextItem->data);
    call->nextItem = call->nextItem->next;
    secret_item_set_secret(item, valueFor(call->data).get(), call->cancellable, &secretSet, tag);
}

void secretSet(GObject *source, GAsyncResult *result, gpointer tag)
{
    Error error;
    secret_item_set_secret_finish(SECRET_ITEM(source), result, error.out());
    if (goOn(tag, error, "could not update"))
        setNextSecret(tag);
}

void searchedBeforeUpdating(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    ItemList items(secret_service_search_finish(nullptr, result, error.out()));
    Call *call = goOn(tag, error, "could not search for");
    if (!call)
        return;
    if (!items) {
        conclude(tag, KeychainStore::ItemNotFound);
        return;
    }
    call->items = std::move(items);
    call->nextItem = call->items.get();
    setNextSecret(tag);
}

void cleared(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    const bool removed = secret_service_clear_finish(nullptr, result, error.out());
    if (goOn(tag, error, "could not remove"))
        conclude(tag, removed ? KeychainStore::Success : KeychainStore::ItemNotFound);
}

void serviceOpened(GObject *, GAsyncResult *result, gpointer tag)
{
    Error error;
    SecretService *service = secret_service_get_finish(result, error.out());
    if (service)
        g_object_unref(service);
    conclude(tag, service ? KeychainStore::Success : KeychainStore::IOError,
           service ? QByteArray() : (error.isSet() ? error.message() : QStringLiteral("no answer")).toUtf8());
}

// Without a session bus no Secret Service can answer: libsecret is not even opened.
bool sessionBusConnected(QString *reason)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        *reason = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
    return bus.isConnected();
}

void keepSecretsInMemory(const QString &reason)
{
    // Never destroyed: secrets() may be asked while statics are torn down at exit.
    KeychainStore::setSecrets(new MemoryKeychainStore);
    QSLogWarn("No Secret Service answered (%@): passwords are kept in memory for this session only", reason);
}
} // namespace

void SecretServiceKeychainStore::start(Operation operation, const KeychainQuery &query, const QByteArray &data,
                                       Reply reply)
{
    if (operation == Operation::Add && (query.service.isEmpty() || query.account.isEmpty())) {
        runOnMain([reply = std::move(reply)] { reply(Param, QByteArray()); });
        return;
    }
    const gpointer tag = begin(query.service, query, data, std::move(reply));
    GCancellable *cancellable = callFor(tag)->cancellable;
    switch (operation) {
    case Operation::CopyMatching:
        secret_service_lookup(nullptr, schema(), attributesFor(query, Use::Search).get(), cancellable, &lookedUp, tag);
        break;
    case Operation::Add:
        secret_service_search(nullptr, schema(), attributesFor(query, Use::ExactItem).get(), SECRET_SEARCH_NONE,
                              cancellable, &searchedBeforeAdding, tag);
        break;
    case Operation::Update:
        secret_service_search(nullptr, schema(), attributesFor(query, Use::Search).get(),
                              SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), cancellable,
                              &searchedBeforeUpdating, tag);
        break;
    case Operation::Remove:
        secret_service_clear(nullptr, schema(), attributesFor(query, Use::Search).get(), cancellable, &cleared, tag);
        break;
    }
}

void SecretServiceKeychainStore::askService(std::function<void(bool answers, const QString &reason)> answer)
{
    QString reason;
    if (!sessionBusConnected(&reason)) {
        runOnMain([answer = std::move(answer), reason] { answer(false, reason); });
        return;
    }
    const gpointer tag = begin(QStringLiteral("its session"), KeychainQuery(), QByteArray(),
                              [answer = std::move(answer)](int status, const QByteArray &why) {
                                  if (status == Success)
                                      answer(true, QString());
                                  else
                                      answer(false, why.isEmpty() ? QStringLiteral("no answer in time")
                                                                  : QString::fromUtf8(why));
                              });
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, callFor(tag)->cancellable, &serviceOpened, tag);
}

void SecretServiceKeychainStore::installForSecrets()
{
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    QString reason;
    if (!sessionBusConnected(&reason)) {
        keepSecretsInMemory(reason);
        return;
    }
    // Never destroyed (secrets() may be asked while statics are torn down at exit), and kept here
    // when the in-memory store takes over.
    static auto *store = new SecretServiceKeychainStore;
    KeychainStore::setSecrets(store);
    askService([](bool answers, const QString &why) {
        if (answers)
            QSLogInfo("Passwords are kept in the Secret Service");
        else if (&KeychainStore::secrets() == store)
            keepSecretsInMemory(why);
    });
}

void SecretServiceKeychainStore::cancelAll()
{
    std::map<quint64, Call> waiting;
    waiting.swap(calls());
    for (auto &[id, call] : waiting) {
        SecretLibrary::cancel(call.cancellable);
        release(call);
    }
}

int SecretServiceKeychainStore::pendingCount()
{
    return int(calls().size());
}
