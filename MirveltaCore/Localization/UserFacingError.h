#pragma once

#include <exception>
#include <QString>

// An error that carries a sentence for the user. The sentence is read when the error is shown, so
// it follows the interface language in force then.
class UserFacingError : public std::exception {
public:
    virtual QString errorDescription() const = 0;

    // What the user is told of any error: its own sentence, else the text of `what()`.
    static QString messageOf(const std::exception &error);
};
