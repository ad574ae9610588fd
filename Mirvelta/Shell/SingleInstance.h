#pragma once

#include "Files/FileToolkit.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One running app per user. The first launch holds a lock in the private runtime folder and
// listens beside it; a later launch finds the lock taken, tells the running app to reopen, and
// exits. Only processes of the same user are heard.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();

    enum class Role { first, handedOver, failed };
    // Takes the lock and listens (first), or reaches the running app (handedOver). `failed` when
    // neither worked: the caller goes on as the only instance it can be, and it is logged.
    Role claim();

signals:
    // Another launch asked the running app to come forward.
    void reopenRequested();

private:
    bool handOver();
    void serve();

    QString m_folder;
    FileToolkit::Descriptor m_lock;
    QLocalServer *m_server = nullptr;
};
