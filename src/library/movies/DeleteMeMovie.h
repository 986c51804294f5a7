#pragma once

#include "library/movies/InfoMovie.h"

// The tutorial row that teaches deleting: deleting it thanks the user and hides the "Info"
// section on every device of the user (the synced flag "QSDeleteMeDeleted"); playing it only
// explains. One instance, owned by the movie controller.
class DeleteMeMovie final : public InfoMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString DeletedKey = QStringLiteral("QSDeleteMeDeleted");

    DeleteMeMovie();
    ~DeleteMeMovie() override;

    void deleteMovie() override;
    void playMovie() override;
    QStringList supportedActions() override { return {ActionDelete}; }
    bool canBeSelected() const override { return true; }
};
