// A synced or stored value as another device or an old settings file may hold it (the input: a
// PlistCodec archive, else plain JSON) → the typed reads every setting goes through, and the
// jsonable objects (stream history entries) rebuilt from it and written back. A value the store
// accepts must come back from the settings file, and from the keyed archive, equal to itself.

#include "FuzzSupport.h"

#include "foundation/NSObjectQSJsonableDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/PlistCodec.h"
#include "platform/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    static const bool registered = [] {
        StreamMovie::registerJsonType();
        return true;
    }();
    (void)registered;

    const QByteArray input = FuzzSupport::bytes(data, size);
    bool archived = false;
    QVariant value = PlistCodec::unarchive(input, &archived);
    if (!archived)
        value = QJsonDocument::fromJson(input).toVariant();

    // Typed reads of the value as a stored setting, and the settings file written.
    const QString file = FuzzSupport::freshFolder(QStringLiteral("values")) + QStringLiteral("/settings.json");
    bool accepted = false;
    const QVariant canonical = PlistCodec::normalized(value, &accepted);
    {
        SettingsStore store(file);
        store.setObject(value, QStringLiteral("k"));
        (void)store.boolForKey(QStringLiteral("k"));
        (void)store.integerForKey(QStringLiteral("k"));
        (void)store.floatForKey(QStringLiteral("k"));
        (void)store.doubleForKey(QStringLiteral("k"));
        (void)store.stringForKey(QStringLiteral("k"));
        (void)store.dataForKey(QStringLiteral("k"));
        (void)store.arrayForKey(QStringLiteral("k"));
        (void)store.dictionaryForKey(QStringLiteral("k"));
        FUZZ_CHECK(store.synchronize(), QStringLiteral("the settings file was not written"));
    }
    // A value the store accepts comes back from its file as it went in: the same types, the same
    // values (compared in the file's tagged form, where a NaN equals itself).
    if (accepted) {
        const QVariant readBack = SettingsStore(file).objectForKey(QStringLiteral("k"));
        const QJsonValue stored = PlistCodec::encode(canonical);
        const QJsonValue reread = PlistCodec::encode(readBack);
        FUZZ_CHECK(stored == reread, QString::fromUtf8(QJsonDocument(QJsonArray{stored, reread}).toJson(QJsonDocument::Compact)));
        const QJsonValue unarchived = PlistCodec::encode(PlistCodec::unarchive(PlistCodec::archive(canonical)));
        FUZZ_CHECK(stored == unarchived, QString::fromUtf8(QJsonDocument(QJsonArray{stored, unarchived}).toJson(QJsonDocument::Compact)));
    }

    // Jsonable objects rebuilt from the value, and their plain form again.
    const QVariant rebuilt = NSObjectQSJsonableDefaults::deJsonifiedObject(value);
    const QVariant plain = NSObjectQSJsonableDefaults::jsonifiedObject(rebuilt);
    (void)NSObjectQSJsonableDefaults::isSimplePlistObject(plain);
    (void)NSObjectQSJsonableDefaults::isJsonifiedObject(plain);
    (void)PlistCodec::archive(PlistCodec::normalized(plain));
    FuzzSupport::settle();
    return 0;
}
