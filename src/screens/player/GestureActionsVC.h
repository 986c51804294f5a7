#pragma once

#include "player/overlay/GestureActionTexts.h"
#include "screens/shell/QSRotatingVC.h"

#include <memory>

class ClassyTable;

// The action picker of the gesture list: one row per action, grouped by what it changes. A tap
// remembers the action and goes back to the gesture list, which stores it. The action texts and
// pairs come with the class. One instance for the process. Main thread only.
class GestureActionsVC final : public QSRotatingVC, public GestureActionTexts
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static GestureActionsVC *sharedInstance();
    static void resetForTesting();

    ClassyTable *table() const { return table_; }
    // The action tapped; 0 when none (the gesture list resets it before each pick).
    int selectedAction() const { return selectedAction_; }
    void setSelectedAction(int action) { selectedAction_ = action; }

    void updateTable();
    // Remembers the action and pops back to the gesture list.
    void selectAction(int action);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    GestureActionsVC();
    friend std::default_delete<GestureActionsVC>;
    ~GestureActionsVC() override;

    ClassyTable *table_ = nullptr;
    int selectedAction_ = 0;
};
