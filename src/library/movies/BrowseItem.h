#pragma once

#include <QObject>
#include <QVariant>
#include <QString>
#include <QVariantMap>
#include <memory>

// One row of a helper folder page: a folder, a file, a DVD, a library, a network place, the row up
// to the parent folder or a message. Decides its icon from the helper's entry type or the file's
// extension, whether it is listed at all, whether it plays, and the path queued for playing.
class BrowseItem : public std::enable_shared_from_this<BrowseItem>
{
public:
    // An entry of the helper's "files": an object with "path", "name" and "type" texts. Anything
    // else is not an entry and gives null.
    static std::shared_ptr<BrowseItem> itemWithDictionary(const QVariant &entry);
    explicit BrowseItem(const QVariantMap &entry);
    // A message row ("alert.png").
    static std::shared_ptr<BrowseItem> itemWithMessage(const QString &message);
    BrowseItem() = default;

    // Below zero when this row comes before other: folders before files, then a row without a
    // name, then names in natural order (numbers by value, case ignored).
    int compareItem(const BrowseItem &other) const;
    void updateFiletypeFromDict();
    bool shouldBeDisplayed() const;
    bool isLoading() const;
    QString imageName() const;
    QString selectedImageName() const;
    bool playable() const;
    // The path the play-options screen queues: "dvdsimple:///" + path for DVDs and disk images.
    QString pathForPlayVC() const;
    // Hands this row to the play-options screen pushed on viewController's navigation stack.
    void playFromViewController(QObject *viewController);

    bool upItem() const { return upItem_; }
    void setUpItem(bool up) { upItem_ = up; }
    bool isFile() const { return isFile_; }
    void setIsFile(bool file) { isFile_ = file; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString &subtitle) { subtitle_ = subtitle; }
    QString type() const { return type_; }
    void setType(const QString &type) { type_ = type; }
    QString path() const { return path_; }
    void setPath(const QString &path) { path_ = path; }
    QVariantMap jsonInfo() const { return jsonInfo_; }

    // Texts compared as names are: case ignored, runs of digits by their value.
    static int naturalCompare(const QString &a, const QString &b);

private:
    bool upItem_ = false;
    bool isFile_ = false;
    QString name_;
    QString subtitle_;
    QString type_;
    QString path_;
    QVariantMap jsonInfo_;
};
