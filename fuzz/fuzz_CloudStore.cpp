// The synced stores' files: a cloud record another device wrote into the shared folder
// ("KeyValueStore/<key>.json"), the store's local state file, and a settings file (typed values,
// see PlistCodec). The first byte of the input picks the file, the rest is its contents.

#include "FuzzSupport.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A damaged file is read or moved aside whole, never lost.
void checkKept(const QString &path, const QByteArray &bytes)
{
    bool kept = contents(path) == bytes;
    const QFileInfo info(path);
    for (const QString &name : info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files))
        kept = kept || contents(info.dir().filePath(name)) == bytes;
    FUZZ_CHECK(kept, QStringLiteral("the bytes of %1 are gone").arg(path));
}

void readStore(CloudKeyValueStore &store)
{
    const QVariantMap values = store.dictionaryRepresentation();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        FUZZ_CHECK(plistEqual(store.objectForKey(it.key()), it.value()), it.key());
}

void cloudRecord(const QByteArray &bytes)
{
    const QString folder = FuzzSupport::freshFolder(QStringLiteral("cloud"));
    // The record of the key "fuzz", as another device names it.
    FuzzSupport::writeFile(folder + QStringLiteral("/account/KeyValueStore/ZnV6eg.json"), bytes);
    CloudKeyValueStore store(folder + QStringLiteral("/account"), folder + QStringLiteral("/state.json"));
    store.synchronize();
    readStore(store);
    store.setObject(QStringLiteral("here"), QStringLiteral("local"));
    store.synchronize();
    readStore(store);
}

void localState(const QByteArray &bytes)
{
    const QString folder = FuzzSupport::freshFolder(QStringLiteral("cloud"));
    const QString state = folder + QStringLiteral("/state.json");
    FuzzSupport::writeFile(state, bytes);
    {
        CloudKeyValueStore store(folder + QStringLiteral("/account"), state);
        readStore(store);
        checkKept(state, bytes);
        store.setObject(qint64(7), QStringLiteral("local"));
        store.synchronize();
        readStore(store);
    }
    // Another device on the same account sees what this one pushed.
    CloudKeyValueStore other(folder + QStringLiteral("/account"), folder + QStringLiteral("/other.json"));
    other.synchronize();
    readStore(other);
}

void settingsFile(const QByteArray &bytes)
{
    const QString folder = FuzzSupport::freshFolder(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/settings.json");
    FuzzSupport::writeFile(path, bytes);
    QVariantMap written;
    {
        SettingsStore store(path);
        (void)store.dictionaryRepresentation();
        checkKept(path, bytes);
        store.setObject(QStringLiteral("value"), QStringLiteral("fuzz-written"));
        if (!store.synchronize())
            return;
        written = store.persistentDomain();
    }
    SettingsStore again(path);
    FUZZ_CHECK(plistEqual(again.persistentDomain(), written), QStringLiteral("settings differ after a round trip"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    if (size == 0)
        return 0;
    const QByteArray bytes = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: cloudRecord(bytes); break;
    case 1: localState(bytes); break;
    default: settingsFile(bytes); break;
    }
    FuzzSupport::settle();
    return 0;
}
