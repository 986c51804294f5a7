#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// An action sheet whose buttons each run a closure. The cancel and destructive buttons are
// appended once, after the closure buttons, when the sheet is first shown; they run nothing.
// While on screen the presenter keeps it, so the maker need not hold it. Main thread only.
class QSBlockActionSheet : public std::enable_shared_from_this<QSBlockActionSheet>
{
public:
    using Block = std::function<void()>;

    // Empty titles give no cancel or destructive button.
    static std::shared_ptr<QSBlockActionSheet> sheetWithTitle(const QString &title,
                                                              const QString &cancelButtonTitle = {},
                                                              const QString &destructiveButtonTitle = {});

    QString title() const { return title_; }
    QString cancelString() const { return cancelString_; }
    QString destructString() const { return destructString_; }
    QStringList buttonTitles() const { return buttonTitles_; }
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttonTitles_.value(index); }
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }
    // The last button tapped; -1 before any tap.
    int buttonIndex() const { return buttonIndex_; }

    int addButtonWithTitle(const QString &title, Block block);
    // Appends the cancel button, then the destructive one; only the first call does anything.
    void addCancelDestruct();

    void showInView(QWidget *view);
    void showFromRect(const QRect &rect, QWidget *view, bool animated);
    bool isVisible() const;

    // A tap reported by the presenter: records the index and runs the button's closure, if any.
    void clickedButtonAtIndex(int index);

private:
    QSBlockActionSheet(const QString &title, const QString &cancelButtonTitle,
                       const QString &destructiveButtonTitle);
    void show(const QRect &rect, QWidget *view, bool animated);

    QString title_;
    QString cancelString_;
    QString destructString_;
    QStringList buttonTitles_;
    int cancelButtonIndex_ = -1;
    int destructiveButtonIndex_ = -1;
    int buttonIndex_ = -1;
    bool cancelDestructAdded_ = false;
    QHash<QString, Block> blockDictionary_; // button index as decimal text → closure
};
