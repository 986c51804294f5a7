#pragma once

#include "foundation/ClassyTable.h"
#include "screens/shell/QSRotatingVC.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

class Movie;

// The transcoding parameters a movie was made with: one row per text-valued parameter, labelled
// where a label is known. The helper's output chain gets a row of its own that opens it as plain
// text in the web page screen. One per process; the movie is replaced by each push and the rows
// are rebuilt at every showing. Main thread only.
class ParamsViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString SoutKey = QStringLiteral("sout");
    static inline const QString CommandKey = QStringLiteral("command");

    static ParamsViewController &sharedInstance();
    static void resetForTesting();

    std::shared_ptr<Movie> movie() const { return movie_; }
    void setMovie(const std::shared_ptr<Movie> &movie) { movie_ = movie; }
    const QHash<QString, QString> &tagDescriptions() const { return tagDescriptions_; }
    ClassyTable *table() const { return table_; }

    void initialiseStructure();
    void showSout();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    ParamsViewController();

    std::shared_ptr<Movie> movie_;
    QHash<QString, QString> tagDescriptions_;
    QPointer<ClassyTable> table_;
};
