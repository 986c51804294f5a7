// A house-ad list (the bundled file, or a downloaded copy kept in the settings) → the adverts a
// house-ad banner rotates, their taglines and the address a click would open.

#include "FuzzSupport.h"

#include "ads/QSStaticAdView.h"
#include "foundation/QSJson.h"
#include "platform/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString path = FuzzSupport::freshFolder(QStringLiteral("adverts")) + QStringLiteral("/list.txt");
    FuzzSupport::writeFile(path, input);
    QSStaticAdView::setAdvertListResourceForTesting(path);
    for (bool downloaded : {false, true}) {
        SettingsStore::standard().removeObject(QSStaticAdView::DownloadedAdvertsKey);
        if (downloaded)
            SettingsStore::standard().setObject(QSJson::qsJsonObject(input), QSStaticAdView::DownloadedAdvertsKey);
        QSStaticAdView view(QRect(0, 0, 320, 50));
        for (int i = 0; i < 3; ++i) {
            view.tryLoad();
            (void)view.currentTagline();
        }
        view.stop();
        FUZZ_CHECK(view.currentTagline().isEmpty(), QStringLiteral("a stopped house ad still has a tagline"));
    }
    FuzzSupport::settle();
    return 0;
}
