#pragma once

#include <QObject>

// Tells when the desktop's list of application windows changes: a program opened or closed a
// window. Main thread.
class WindowListWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Watching may cost a connection of its own; it is on only between start() and stop().
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

signals:
    void changed();
};
