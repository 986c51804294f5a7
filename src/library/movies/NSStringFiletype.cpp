/*
 * Sorts paths into file kinds by their lower-case extension and maps each kind to the icon name it
 * is shown with. Each kind's list is a function-local static, built on first use and shared after
 * that; C++ makes that first build thread-safe. filetypeFromPath takes the extension from the last
 * path part, tests it against the music, video, playlist and disk lists in that order, and gives
 * "unknown.png" for anything else. The photo and stream lists are not tested there, so "jpg" and
 * "strm" files come out as unknown and callers check those lists themselves.
 */
#include "library/movies/NSStringFiletype.h"

#include <algorithm>

namespace NSStringFiletype {

namespace {

QString lowerExtension(const QString &path)
{
    // lastIndexOf gives -1 when there is no separator, so slash + 1 is 0 and the whole path is the
    // name; "C:\films\a.MKV" gives "mkv".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    // Only the file name is searched, so "dir.v1/file" has no extension, "name." has an empty one
    // and ".hidden" gives "hidden".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

const QStringList &videoFileTypes()
{
    static const QStringList types{
        QStringLiteral("3gp"),  QStringLiteral("asx"),  QStringLiteral("avi"),    QStringLiteral("bsf"),
        QStringLiteral("divx"), QStringLiteral("dvr-ms"), QStringLiteral("enc"),  QStringLiteral("f4v"),
        QStringLiteral("flv"),  QStringLiteral("m2t"),  QStringLiteral("m2ts"),   QStringLiteral("m2v"),
        QStringLiteral("m4b"),  QStringLiteral("m4v"),  QStringLiteral("mp4"),    QStringLiteral("mkv"),
        QStringLiteral("mod"),  QStringLiteral("mov"),  QStringLiteral("mpg"),    QStringLiteral("mpeg"),
        QStringLiteral("mts"),  QStringLiteral("ogm"),  QStringLiteral("rar"),    QStringLiteral("rec"),
        QStringLiteral("rm"),   QStringLiteral("rmvb"), QStringLiteral("trp"),    QStringLiteral("ts"),
        QStringLiteral("vdr"),  QStringLiteral("vob"),  QStringLiteral("webm"),   QStringLiteral("wmv"),
        QStringLiteral("wtv"),  QStringLiteral("xvid")};
    return types;
}

const QStringList &musicFileTypes()
{
    static const QStringList types{
        QStringLiteral("aa"),  QStringLiteral("aac"), QStringLiteral("aiff"), QStringLiteral("amr"),
        QStringLiteral("cue"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("midi"),
        QStringLiteral("m4a"), QStringLiteral("mka"), QStringLiteral("mp3"),  QStringLiteral("mp2"),
        QStringLiteral("ra"),  QStringLiteral("ram"), QStringLiteral("rm"),   QStringLiteral("tta"),
        QStringLiteral("wav"), QStringLiteral("wma")};
    return types;
}

const QStringList &photoFileTypes()
{
    static const QStringList types{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("tiff"), QStringLiteral("bmp")};
    return types;
}

const QStringList &playlistFileTypes()
{
    static const QStringList types{QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("pls"),
                                   QStringLiteral("xspf")};
    return types;
}

const QStringList &diskFileTypes()
{
    static const QStringList types{QStringLiteral("iso")};
    return types;
}

const QStringList &streamFileTypes()
{
    static const QStringList types{QStringLiteral("strm")};
    return types;
}

QString filetypeFromPath(const QString &path)
{
    const QString extension = lowerExtension(path);
    // A missing or empty extension is never matched against the lists.
    if (extension.isEmpty())
        return QStringLiteral("unknown.png");
    if (musicFileTypes().contains(extension))
        return QStringLiteral("music.png");
    if (videoFileTypes().contains(extension))
        return QStringLiteral("movie.png");
    if (playlistFileTypes().contains(extension))
        return QStringLiteral("playlist.png");
    if (diskFileTypes().contains(extension))
        return QStringLiteral("diskImage.png");
    return QStringLiteral("unknown.png");
}

QString filetypeFromPath(const QUrl &url)
{
    // Only the URL's path is used, so a query or fragment cannot change the kind.
    return filetypeFromPath(url.path());
}

} // namespace NSStringFiletype
