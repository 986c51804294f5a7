#pragma once

#include "foundation/ClassyTable.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>
#include <memory>

class Movie;

// A movie's menu in the right drawer: one row per action the movie supports, in a fixed order,
// each running that action. One per process; the movie is replaced each time a row's accessory is
// tapped and the rows are rebuilt at every showing. Main thread only.
class MovieActionsViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr int rowHeight = 50;
    static constexpr int popoverWidth = 480;

    static MovieActionsViewController &sharedInstance();
    static void resetForTesting();

    std::shared_ptr<Movie> movie() const { return movie_; }
    void setMovie(const std::shared_ptr<Movie> &movie) { movie_ = movie; }
    ClassyTable *table() const { return table_; }

    void initialiseStructure();
    void seeSettings();
    void sendDebugInfo();
    void copyMovie();
    void playMovie();
    void playMovieInVLC();
    void confirmDelete();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    MovieActionsViewController() = default;

    std::shared_ptr<Movie> movie_;
    QPointer<ClassyTable> table_;
};
