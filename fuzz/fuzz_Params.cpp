// A parameters file (the JSON beside a local movie or in a copy folder) → Params, and everything
// read from a set: its accessors, its query form, the output chain and player arguments.

#include "FuzzSupport.h"

#include "helperlink/Params.h"
#include "platform/PlistEqual.h"

namespace {

void readAll(Params &params)
{
    (void)params.description();
    (void)params.key();
    (void)params.name();
    (void)params.file();
    (void)params.type();
    (void)params.tags();
    (void)params.sout();
    (void)params.args();
    (void)params.status();
    (void)params.movieInfo();
    (void)params.movieDuration();
    (void)params.synced();
    (void)params.clientId();
    (void)params.serverId();
    (void)params.date();
    (void)params.useHelperSettings();
    (void)params.setDescription();
    (void)params.goodFor();
    (void)params.audioBitrateString();
    (void)params.videoBitrateString();
    (void)params.videoBitrate();
    (void)params.widthString();
    (void)params.width();
    (void)params.fpsString();
    (void)params.deinterlace();
    (void)params.subtitles();
    (void)params.seglenString();
    (void)params.audioCodec();
    (void)params.adjustsSpeed();
    const float speed = params.speed();
    FUZZ_CHECK(speed >= 0.5f && speed <= 4.0f, QString::number(double(speed)));
    (void)params.subEncoding();
    (void)params.preferredLanguage();
    (void)params.preferredAudioLanguageString();
    (void)params.audioTrackString();
    (void)params.subtitleTrackString();
    (void)params.subtitleFont();
    (void)params.subtitleSize();
    (void)params.useCustomSubtitleFont();
    (void)params.soutReplacements();
    (void)params.soutWithFormat(QStringLiteral("#transcode{**width**,**fps**,**deinterlace**,**subtitle**}"));
    (void)params.widthReplacement();
    (void)params.fpsReplacement();
    (void)params.deinterlaceReplacement();
    (void)params.subtitleReplacement();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString folder = FuzzSupport::freshFolder(QStringLiteral("params"));
    const QString path = folder + QStringLiteral("/params.json");
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));

    const auto params = Params::paramsWithFile(path);
    if (!params)
        return 0;
    readAll(*params);

    // A helper is never handed an output chain or player options through the query.
    const QString query = params->urlString();
    FUZZ_CHECK(!query.contains(QLatin1String("&sout=")) && !query.contains(QLatin1String("&args=")), query);

    // What is written reads back the same (name() may have stored a derived name: compare the
    // set as it is now).
    const QString copy = folder + QStringLiteral("/copy.json");
    if (params->saveToFile(copy)) {
        const auto again = Params::paramsWithFile(copy);
        FUZZ_CHECK(again != nullptr, QStringLiteral("a written set does not read back"));
        FUZZ_CHECK(plistEqual(again->dataStore(), params->dataStore()),
                   QString::fromUtf8(params->qsJsonData()));
    }
    params->buildAdditionalArguments();
    (void)params->args();
    return 0;
}
