#pragma once

#include <QObject>
#include <functional>

class GestureRecognizer;

// The closure of one gesture recogniser, attached to it (its child) on first use and added as its
// target with the action doBlock().
class QSBlockActionBlockHolder : public QObject
{
    Q_OBJECT
public:
    using Block = std::function<void()>;

    explicit QSBlockActionBlockHolder(GestureRecognizer *recognizer);

    static QSBlockActionBlockHolder *holderFor(GestureRecognizer *recognizer);

    Block actionBlock() const { return actionBlock_; }
    void setActionBlock(Block block) { actionBlock_ = std::move(block); }
    // Runs the closure when one is set.
    void doBlock();

private:
    Block actionBlock_;
};
