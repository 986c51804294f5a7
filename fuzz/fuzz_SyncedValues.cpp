// A synced or stored value as another device or an old settings file may hold it (the input: a
// PlistCodec archive, else plain JSON) → the typed reads every setting goes through, and the
// jsonable objects (stream history entries) rebuilt from it and written back.

#include "FuzzSupport.h"

#include "foundation/NSObjectQSJsonableDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/PlistCodec.h"
#include "platform/SettingsStore.h"

#include <QJsonDocument>

#include <cmath>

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

    // Typed reads of the value as a stored setting.
    SettingsStore store(FuzzSupport::freshFolder(QStringLiteral("values")) + QStringLiteral("/settings.json"));
    store.stopPersisting();
    store.setObject(value, QStringLiteral("k"));
    (void)store.boolForKey(QStringLiteral("k"));
    (void)store.integerForKey(QStringLiteral("k"));
    (void)store.floatForKey(QStringLiteral("k"));
    (void)store.doubleForKey(QStringLiteral("k"));
    (void)store.stringForKey(QStringLiteral("k"));
    (void)store.dataForKey(QStringLiteral("k"));
    (void)store.arrayForKey(QStringLiteral("k"));
    (void)store.dictionaryForKey(QStringLiteral("k"));

    // Jsonable objects rebuilt from the value, and their plain form again.
    const QVariant rebuilt = NSObjectQSJsonableDefaults::deJsonifiedObject(value);
    const QVariant plain = NSObjectQSJsonableDefaults::jsonifiedObject(rebuilt);
    (void)NSObjectQSJsonableDefaults::isSimplePlistObject(plain);
    (void)NSObjectQSJsonableDefaults::isJsonifiedObject(plain);
    (void)PlistCodec::archive(PlistCodec::normalized(plain));
    FuzzSupport::settle();
    return 0;
}
