#pragma once

#include "foundation/ClassyTable.h"
#include "foundation/QSOrderedMutableDictionary.h"
#include "platform/ui/Button.h"
#include "screens/shell/QSRotatingVC.h"

#include <QList>
#include <QPointer>
#include <memory>

class Movie;

// Gives tags to one or more movies at once, in the right drawer: every known tag with a box of
// three states (all chosen movies have it 1, none 0, some -1), a way to add a tag, and "Save",
// which applies the changed tags to each movie. Leaving without saving changes nothing. One per
// process; the states are rebuilt at every showing. Main thread only.
class TaggingViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr int footerHeight = 60;

    static TaggingViewController &sharedInstance();
    static void resetForTesting();

    QList<std::shared_ptr<Movie>> movies() const { return movies_; }
    void setMovies(const QList<std::shared_ptr<Movie>> &movies) { movies_ = movies; }
    ClassyTable *table() const { return table_; }
    // Tag → 1, 0 or -1, in the order shown.
    const QSOrderedMutableDictionary &tagState() const { return tagState_; }
    Button *tagButton() const { return tagButton_; }
    Button *saveButton() const { return saveButton_; }

    void initialiseStructure();
    void initialiseTagsAndTagState();
    // Adds the typed tag, marked for every movie; an empty text is refused with "Doh!".
    void validateAddTag(const QString &text);
    void addTagAlert();
    void saveTags();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    TaggingViewController() = default;
    QString statesDescription() const;

    QList<std::shared_ptr<Movie>> movies_;
    QPointer<ClassyTable> table_;
    QSOrderedMutableDictionary tagState_;
    QPointer<Button> tagButton_;
    QPointer<Button> saveButton_;
};
