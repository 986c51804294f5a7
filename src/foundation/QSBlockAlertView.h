#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// An alert whose buttons each run a closure. Made by alertWithTitle(), buttons added, then show();
// while on screen the presenter keeps it, so the maker need not hold it. Main thread only.
class QSBlockAlertView : public std::enable_shared_from_this<QSBlockAlertView>
{
public:
    using Block = std::function<void()>;

    // The key of the cancel button's closure.
    static inline const QString CancelKey = QStringLiteral("__cancel");

    // An empty cancel title gives no cancel button.
    static std::shared_ptr<QSBlockAlertView> alertWithTitle(const QString &title, const QString &message,
                                                            const QString &cancelButtonTitle,
                                                            Block cancelBlock = {});

    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttonTitles() const { return buttonTitles_; }
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttonTitles_.value(index); }
    int cancelButtonIndex() const { return cancelButtonIndex_; }

    // Adds a button and answers its index. A later button with the same title replaces the
    // closure: both buttons then run the later one.
    int addButtonWithTitle(const QString &title, Block block);

    void show();
    bool isVisible() const;

    // A tap reported by the presenter: runs the button's closure, if any; the alert then leaves the screen.
    void clickedButtonAtIndex(int index);
    // Drops every closure and takes the alert off screen; nothing runs.
    void dismissWithoutActionAnimated(bool animated);

private:
    QSBlockAlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     Block cancelBlock);

    QString title_;
    QString message_;
    QStringList buttonTitles_;
    int cancelButtonIndex_ = -1;
    QHash<QString, Block> blockDictionary_; // button title (or CancelKey) → closure
};
