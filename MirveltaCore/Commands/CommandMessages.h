#pragma once

#include <cstdint>
#include <QString>

// The English command replies that speak of the desktop and its screens, worded once. Handlers and
// their tests both read them from here.
namespace CommandMessages {

// The desktop refused to let us capture the screen.
QString captureDeclined();
// Screen capture is not permitted for this session.
QString screenPermissionNeeded();
// `display` names a number past the end of the listing.
QString noDisplay(int64_t wanted, int64_t count);
// A file given by path that no image decoder accepts.
QString unreadableImage(const QString &path);

} // namespace CommandMessages
