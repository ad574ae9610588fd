#pragma once

#include <QList>
#include <QString>

// Work that quitting would lose, as the quit question names it: alone, by its own question and
// explanation; among several, by its short line.
struct QuitUnit {
    QString message;
    QString detail;
    QString item;
};

namespace QuitGuard {

// An editing desk with marks never copied, saved or pinned.
QuitUnit deskUnit();

struct Question {
    QString message;
    QString detail;
};
// What the quit alert asks for these units (at least one).
Question question(const QList<QuitUnit> &units);

} // namespace QuitGuard
