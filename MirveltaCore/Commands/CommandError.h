#pragma once

#include <cstdint>
#include <exception>
#include <QByteArray>
#include <QString>

// A command handler's own refusal. The English message becomes the reply's `error` as it stands;
// it is never looked up in the translation table.
class CommandError : public std::exception {
public:
    explicit CommandError(QString message) : message(std::move(message)), m_what(this->message.toUtf8()) {}
    const char *what() const noexcept override { return m_what.constData(); }
    bool operator==(const CommandError &o) const { return message == o.message; }

    const QString message;

private:
    QByteArray m_what;
};

// An error of the command-line tool's parsers: an English message for the terminal (or the reply's
// `error` in the app) and the tool's exit status.
class CommandToolError : public std::exception {
public:
    explicit CommandToolError(QString message, int32_t status = 1)
        : message(std::move(message)), status(status), m_what(this->message.toUtf8())
    {}
    const char *what() const noexcept override { return m_what.constData(); }
    bool operator==(const CommandToolError &o) const { return message == o.message && status == o.status; }

    const QString message;
    const int32_t status;

private:
    QByteArray m_what;
};
