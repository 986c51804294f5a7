// The helper's folder listing ("secure?command=browse") → the rows of a Directory page. The input
// is the folder's path (up to the first newline, as the user may have browsed to anything the
// helper named) and then the reply body.

#include "FuzzSupport.h"

#include "helperlink/DirectoryFactory.h"
#include "helperlink/Remote.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/Directory.h"
#include "library/controller/LibraryFactories.h"

namespace {

Remote &remote()
{
    static Remote *remote = [] {
        LibraryFactories::install();
        auto *made = new Remote;
        made->setHost(QStringLiteral("127.0.0.1:9"));
        return made;
    }();
    return *remote;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The rows are sorted with compareItem: it must be a strict weak order, or the sort itself
// misbehaves.
void checkOrder(const QList<std::shared_ptr<BrowseItem>> &rows)
{
    const qsizetype n = qMin(rows.size(), qsizetype(24));
    for (qsizetype i = 0; i < n; ++i) {
        FUZZ_CHECK(rows[i]->compareItem(*rows[i]) == 0, rows[i]->name());
        for (qsizetype j = 0; j < n; ++j) {
            const int ij = sign(rows[i]->compareItem(*rows[j]));
            FUZZ_CHECK(ij == -sign(rows[j]->compareItem(*rows[i])),
                       QStringLiteral("\"%1\" vs \"%2\"").arg(rows[i]->name(), rows[j]->name()));
            for (qsizetype k = 0; k < n; ++k) {
                const int jk = sign(rows[j]->compareItem(*rows[k]));
                const int ik = sign(rows[i]->compareItem(*rows[k]));
                if (ij <= 0 && jk <= 0)
                    FUZZ_CHECK(ik <= 0 && (ik < 0 || (ij == 0 && jk == 0)),
                               QStringLiteral("\"%1\" ≤ \"%2\" ≤ \"%3\"")
                                   .arg(rows[i]->name(), rows[j]->name(), rows[k]->name()));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QString path = newline < 0 ? QStringLiteral("/Users/me/Movies") : QString::fromUtf8(input.left(newline));
    QVariant reply;
    if (!FuzzSupport::helperReply(newline < 0 ? input : input.mid(newline + 1), &reply))
        return 0;

    const auto page = std::dynamic_pointer_cast<Directory>(DirectoryFactory::makePage(remote(), path));
    FUZZ_CHECK(page != nullptr, QStringLiteral("the library's factory made no Directory"));
    page->setDetails(reply);
    const int count = page->browseItemsCount();
    FUZZ_CHECK(count >= 0, QString::number(count));
    for (int i = 0; i < count + 1; ++i) {
        const auto item = page->browseItemForIndex(i);
        if (i == count && !page->browseItems().isEmpty()) {
            FUZZ_CHECK(item == nullptr, QStringLiteral("a row past the end"));
            continue;
        }
        if (!item)
            continue;
        (void)item->imageName();
        (void)item->selectedImageName();
        (void)item->playable();
        (void)item->pathForPlayVC();
        (void)item->shouldBeDisplayed();
        (void)item->isLoading();
    }
    // The helper's own rows follow the up row and the DVD row the page puts first.
    QList<std::shared_ptr<BrowseItem>> listed = page->browseItems();
    if (!listed.isEmpty() && listed.first()->upItem())
        listed.removeFirst();
    if (!listed.isEmpty() && listed.first()->type() == QLatin1String("dvd.png") && listed.first()->path() == path)
        listed.removeFirst();
    checkOrder(listed);
    for (qsizetype i = 0; i + 1 < listed.size(); ++i)
        FUZZ_CHECK(listed[i]->compareItem(*listed[i + 1]) <= 0,
                   QStringLiteral("\"%1\" listed before \"%2\"").arg(listed[i]->name(), listed[i + 1]->name()));
    FuzzSupport::settle();
    return 0;
}
