#pragma once

#include <optional>
#include <QList>
#include <QString>

// One piece of work that quitting would lose: the question when it is alone, its explanation, and
// its line in a list of several.
struct UnfinishedWork {
    QString message;
    QString detail;
    QString item;
};

namespace QuitGuard {

struct Question {
    QString text;
    QString informative;
};

// What to ask before quitting with these units, in their order; none when nothing would be lost.
std::optional<Question> question(const QList<UnfinishedWork> &units);

// Recognised text edited in its window and not copied since.
UnfinishedWork recognizedText();

} // namespace QuitGuard
