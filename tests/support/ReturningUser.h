#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class BonjourService;
class SampleHelper;
class TableView;
class TableViewCell;
class TempDataRoot;
class QWidget;

// What a person who has used the application before has, for the real application launched in the
// test process: a movie of this computer, and the sample helper (a movie of its own, behind a
// password) saved by address; the set-up help was offered on an earlier start. Animations are off.
// The test launches the application after prepare() and takes it down before this goes. The
// person's hands are the test's: synthetic events, or the X server's through xdotool.
class ReturningUser final
{
public:
    struct Hands
    {
        // A click at the widget's centre; false when it could not be made.
        std::function<bool(QWidget *)> click;
        // Typing into the widget with the focus, then Return.
        std::function<bool(const QString &)> typeLine;
    };

    static const QString ThisComputer;
    static const QString MovieFile;
    static const QString ComputerName;
    static const QString Password;
    static const QString HelperFile;

    explicit ReturningUser(Hands hands);
    ~ReturningUser();
    ReturningUser(const ReturningUser &) = delete;
    ReturningUser &operator=(const ReturningUser &) = delete;

    // Makes the movies and starts the helper (a failed check fails the test).
    void prepare();
    // A helper in public mode becomes the computer in use: the settings offer its administration.
    void usePublicHelper();

    // From the computers list, with a click on its row: this computer's movies, shown.
    void openThisComputersMovies(int timeoutMs);
    // From the computers list: the helper's movies, shown, after its password the first time.
    void openHelpersMovies(int timeoutMs);
    // From the computers list: the settings, shown.
    void openSettings(int timeoutMs);

    // The screens in front of the computers list go (sheets, presented and pushed screens, drawers)
    // and the list shows, its change of screens over.
    static void backToTheComputers(int timeoutMs);
    // The focus rings shown in the window now, by the widget each marks.
    static QStringList ringsShown(QWidget *window);
    // The cell of the row the table's keyboard is on; null when none.
    static TableViewCell *selectedCell(TableView *table);

private:
    Hands hands_;
    bool loggedIn_ = false;
    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir helperRoot_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<BonjourService> publicService_;
};
