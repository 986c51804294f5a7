#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QWidget;

// Files and links dropped onto a window become incoming URLs, one call each. Main thread only.
class UrlDropTarget final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QUrl &url)>;

    UrlDropTarget(QWidget *window, Handler handler);
    ~UrlDropTarget() override;

    // The addresses a launch's arguments name: files (relative to folder) and links; anything
    // else is left out.
    static QList<QUrl> urlsFromArguments(const QStringList &arguments, const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
};
