#pragma once

#include <functional>
#include <QDeadlineTimer>

// The waits of quitting: each ends when its work is done or its deadline passes, so a stuck disk
// or encoder never keeps the app from quitting.
namespace BoundedWait {

// What is left of `deadline` as a wait's milliseconds: -1 when it never passes, else at least 0.
int msecsLeft(QDeadlineTimer deadline);

// Until `done` holds or `deadline` passes; true when it holds. For work that ends on another
// thread: this one sleeps between looks.
bool block(QDeadlineTimer deadline, const std::function<bool()> &done);

// The same for work whose last step runs on this thread: the event loop runs between looks, with
// user input left queued.
bool runEvents(QDeadlineTimer deadline, const std::function<bool()> &done);

} // namespace BoundedWait
