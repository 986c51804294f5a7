// A news feed's body (RSS from the maker's site) → the items of the news table and the newest
// item date that decides whether the navigator shows news.

#include "FuzzSupport.h"

#include "screens/RssParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    RssParser parser(0);
    parser.parseResponse(input);
    FUZZ_CHECK(!parser.isLoading(), QStringLiteral("a parse left the parser loading"));
    for (const QVariantMap &item : parser.getItems()) {
        const QDateTime date = RssParser::rssDateValueFromString(item.value(QStringLiteral("pubDate")).toString());
        if (date.isValid() && parser.isParsed())
            FUZZ_CHECK(parser.mostRecentItem().isValid() && date <= parser.mostRecentItem(),
                       QStringLiteral("an item is newer than the newest date"));
    }
    // Every line of the input read as a date: never a crash, a valid date or none.
    for (const QByteArray &line : input.split('\n'))
        (void)RssParser::rssDateValueFromString(QString::fromUtf8(line));
    FuzzSupport::settle();
    return 0;
}
