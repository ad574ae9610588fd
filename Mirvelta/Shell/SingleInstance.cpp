/*
 * Decides by an exclusive file lock which process is the running app, and uses a local socket in
 * the same folder to pass a reopen request to it. claim() takes the lock and then serves, or,
 * finding it taken, connects as a client, sends one line and waits for the reply. The lock alone
 * settles the role; the socket just carries the message. The serving side checks the peer's user
 * before reading, answers, and then emits reopenRequested().
 */
#include "Shell/SingleInstance.h"

#include "Commands/CommandLink.h"
#include "Commands/CommandPeer.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

constexpr const char *lockName = "app.lock";
constexpr const char *socketName = "app.sock";
constexpr QByteArrayView request = "reopen\n";
constexpr QByteArrayView reply = "ok\n";
constexpr int handOverMs = 2000;

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder() { return CommandLink::socketDirectory(); }

SingleInstance::Role SingleInstance::claim()
{
    FileToolkit::Descriptor folder;
    if (FileToolkit::Status opened = FileToolkit::openPrivateFolder(m_folder, folder); !opened) {
        qCWarning(lcShell) << "no single-instance check: the runtime folder" << m_folder << "is unusable:" << opened;
        return Role::failed;
    }
    // The lock goes into a member, unlike the folder descriptor, because it has to stay held after
    // this call returns.
    const FileToolkit::Status locked =
        FileToolkit::lockExclusively(folder.get(), QString::fromLatin1(lockName), m_lock);
    if (locked) {
        serve();
        return Role::first;
    }
    // EWOULDBLOCK means that another process holds the lock, the one case in which there is
    // somebody to hand over to. Other errors say nothing about a running app.
    if (locked.error() != EWOULDBLOCK) {
        qCWarning(lcShell) << "no single-instance check: could not take the lock:" << locked;
        return Role::failed;
    }
    if (handOver())
        return Role::handedOver;
    qCWarning(lcShell) << "another Mirvelta holds the lock but did not answer";
    return Role::failed;
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_folder + u'/' + QLatin1String(socketName));
    if (!socket.waitForConnected(handOverMs)) {
        qCWarning(lcShell) << "could not reach the running Mirvelta:" << socket.errorString();
        return false;
    }
    socket.write(request.data(), request.size());
    if (!socket.waitForBytesWritten(handOverMs))
        return false;
    QByteArray answer;
    // The reply may come in pieces, such as "o" and then "k\n", so reading goes on until three
    // bytes are there. The time limit applies to each wait, and a timeout or a closed connection
    // ends the loop with a short answer that fails the comparison.
    while (answer.size() < reply.size() && socket.waitForReadyRead(handOverMs))
        answer += socket.readAll();
    return answer.startsWith(reply);
}

void SingleInstance::serve()
{
    const QString path = m_folder + u'/' + QLatin1String(socketName);
    // Holding the lock proves any socket file left there belongs to a process that is gone.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failure here leaves the lock held and the role first; later launches then find the lock
    // taken but get no answer.
    if (!m_server->listen(path)) {
        qCWarning(lcShell) << "a second launch will not reach this one:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Drains the queue, as several connections may be waiting when the signal is handled.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // Connected before the user check, so a socket aborted there is covered too.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const std::optional<uid_t> uid = CommandPeer::userID(int(socket->socketDescriptor()));
            if (!uid || *uid != ::getuid()) {
                qCWarning(lcShell) << "refused a reopen request from another user";
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits for a whole line, since the request may arrive in parts; a peer that sends
                // more than 64 bytes without a newline is cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64)
                        socket->abort();
                    return;
                }
                if (socket->readLine(64) != request) {
                    socket->abort();
                    return;
                }
                socket->write(reply.data(), reply.size());
                // Closes after the pending reply has been written, whereas abort() would discard
                // it.
                socket->disconnectFromServer();
                emit reopenRequested();
            });
        }
    });
}
