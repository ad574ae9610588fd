#pragma once

#include "Commands/CommandLimiter.h"
#include "Commands/CommandLink.h"
#include "Commands/CommandVocabulary.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QString>

// The app's local server for the command link. While it runs it owns three files in the per-user
// socket directory: the lock (held with flock), the token of this run and the listening socket.
// A connection carries one JSON request, ended by the client shutting down its sending side, and
// gets one reply: a space for every time the handler asked whether the client still waits, then
// the JSON reply; then the server closes it.
//
// Threads: an accept thread checks each peer; a pool reads requests and another writes replies;
// the handler is called on the main thread and may take its time (it answers through a future).
// While it works, a watch requests the session's stop once the client hangs up or the reply's
// deadline passes.
class CommandServer {
public:
    using Handler = std::function<QFuture<CommandResponse>(const CommandRequest &, const CommandSession &)>;

    struct Options {
        // The executable a peer must run; by default the tool installed beside the app.
        std::optional<QString> toolPath;
        double readTimeout = 15;
        double writeTimeout = 30;
        // Work for a request still running this long after it was read is stopped: its client has
        // given up waiting.
        double replyDeadline = CommandLink::replyTimeout;
        int maxClients = 8;
        qsizetype requestLimit = 1048576;
    };

    // Another instance of this user already serves commands.
    class AlreadyAnswering : public std::exception {
    public:
        const char *what() const noexcept override { return "another instance answers commands"; }
    };
    // A start that failed with a system error; the description is the system's own text.
    class StartFailure : public std::exception {
    public:
        explicit StartFailure(int error);
        int error() const { return m_error; }
        QString description() const { return m_description; }
        const char *what() const noexcept override { return m_utf8.constData(); }

    private:
        int m_error;
        QString m_description;
        QByteArray m_utf8;
    };

    static QString unauthorizedMessage();
    static QString mismatchMessage();
    static QByteArray encodeFailureReply();

    explicit CommandServer(Handler handler);
    CommandServer(Handler handler, Options options);
    ~CommandServer();
    CommandServer(const CommandServer &) = delete;
    CommandServer &operator=(const CommandServer &) = delete;

    // Begins serving. Throws AlreadyAnswering or StartFailure; a failed start leaves nothing of
    // its run open or on disk.
    void start();
    // Stops serving; safe at any time, any number of times. Requests already with the handler
    // are still answered; requests read later get the unauthorized reply.
    void stop();
    bool isRunning() const;
    int activeClients() const;

    // Cuts every connection still open in this process, of any server (at quit, so that a slow
    // client cannot hold the exit).
    static void closeAllConnections();

    struct Core;

private:
    void acceptLoop(int listenFd, int wakeFd);

    std::shared_ptr<Core> m_core;
};
