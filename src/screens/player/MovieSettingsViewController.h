#pragma once

#include "player/BaseMovieAdaptor.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

class ClassyTable;

// The player's settings drawer, the part both engines share: overscan compensation while an
// external screen is attached and the gesture list. Each engine's drawer adds its own sections
// first. Opens in the right drawer while the movie stays touchable. Main thread only.
class MovieSettingsViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString OverscanCompensationKey = QStringLiteral("QSOverscanCompensation");

    ClassyTable *table() const { return table_; }
    // The adaptor the drawer acts on; set each time the adaptor hands out the drawer. The overlay
    // owns it, so the drawer only watches it.
    BaseMovieAdaptor *movieAdaptor() const { return movieAdaptor_; }
    void setMovieAdaptor(BaseMovieAdaptor *adaptor) { movieAdaptor_ = adaptor; }

    // Adds the common sections and reloads the table; the engines' drawers clear the table and add
    // their own sections first.
    virtual void updateTable();
    // Closes the drawers.
    void done();
    // Pushes the gesture list on the drawer's stack.
    void gestures();
    int preferredStatusBarStyle() const { return 1; }

protected:
    MovieSettingsViewController();
    ~MovieSettingsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    static QString localized(const char *text);

private:
    // Tells the player's TV window and stores the mode.
    void setOverscanCompensation(int mode);

    ClassyTable *table_ = nullptr;
    QPointer<BaseMovieAdaptor> movieAdaptor_;
};
