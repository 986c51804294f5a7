#pragma once

#include "foundation/CT_CheckboxCellController.h"

#include <QObject>
#include <memory>

class Movie;

// The row of one movie in the movie list and the tagging screen. Its title is the movie's (search
// and sorting use it); its box and the movie's selection follow each other; deleting the row
// deletes the movie. The detail button shows for every movie with actions, never while the current
// helper is public and has not let us in. Main thread only.
class MovieCellController : public CT_CheckboxCellController
{
public:
    MovieCellController();
    ~MovieCellController() override;

    static std::shared_ptr<MovieCellController> create();

    std::shared_ptr<Movie> movie() const { return movie_; }
    void setMovie(std::shared_ptr<Movie> movie);
    void movieSelectionChanged();
    // Redraws the row without animation.
    void movieInfoChanged();

    std::shared_ptr<CheckBox> makeCheckbox() override;
    TableViewCell *makeNewCellWithIdentifier(const QString &identifier) override;
    TableViewCell *cell() override;
    void willDisplayCell(TableViewCell *cell) override;
    // The movie's kind and id: a movie renamed or moved to another section is still its row.
    QString identity() const override { return identity_; }

protected:
    std::shared_ptr<CT_CellController> makeInstance() const override;

private:
    std::shared_ptr<Movie> movie_;
    QString identity_;
    // Stands for the row in the notification centre, which keys observers by QObject.
    std::unique_ptr<QObject> observer_;
};
