#pragma once

#include "foundation/CT_CheckboxTableViewCell.h"

#include <memory>

class Movie;
class MovieCellContents;
class QSImageProgress;
class Spinner;

// The cell of a movie row: the contents (image, title with its unwatched dot, progress strip,
// detail) over a background bar filled to the share already watched. It follows its movie's
// "QSMovieInfoChangedNotif" while it shows it. A click in the strip right of the content (where
// the accessory sits) opens the movie's actions, on release. Main thread only.
class MovieTableViewCell : public CT_CheckboxTableViewCell
{
    Q_OBJECT
public:
    static inline const QString InfoChangedNotification = QStringLiteral("QSMovieInfoChangedNotif");

    MovieTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~MovieTableViewCell() override;

    std::shared_ptr<Movie> movie() const { return movie_; }
    // Shows the movie and follows its changes; null clears the cell and stops following.
    void setMovie(std::shared_ptr<Movie> movie);
    void updateWithMovieDetails();
    // The spinner shown over a blank image while the movie's image is the activity image.
    Spinner *activity();

    MovieCellContents *infoView() const { return infoView_; }
    QSImageProgress *backgroundProgress() const { return backgroundProgress_; }

    void layoutSubviews() override;
    // Leaving the table (for its reuse pool) clears the movie, which stops its observation.
    void willMoveToSuperview(QWidget *superview) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isInAccessoryStrip(const QPoint &pos) const;

    std::shared_ptr<Movie> movie_;
    bool stripPressed_ = false;
    QSImageProgress *backgroundProgress_;
    Spinner *storedActivityView_ = nullptr;
    MovieCellContents *infoView_;
};
