/*
 * Builds the English replies about screen capture, displays and image files. Each call returns a
 * new string, and no state is kept.
 */
#include "Commands/CommandMessages.h"

namespace CommandMessages {

QString captureDeclined()
{
    return QStringLiteral("The desktop declined the capture. Allow Mirvelta to record the screen in your "
                          "desktop's privacy settings.");
}

QString screenPermissionNeeded()
{
    return QStringLiteral("Mirvelta needs the Screen Recording permission. Open Mirvelta Settings and click the "
                          "button to enable it, or allow Mirvelta to record the screen in your desktop's "
                          "privacy settings.");
}

QString noDisplay(int64_t wanted, int64_t count)
{
    // Each arg() fills the lowest-numbered marker left, so wanted must come first: noDisplay(3, 2)
    // says there is no display 3 and that this computer has 2.
    return QStringLiteral("There is no display %1; this computer has %2. List them with `mirvelta windows`.")
        .arg(wanted)
        .arg(count);
}

QString unreadableImage(const QString &path) { return path + QStringLiteral(" is not an image Mirvelta can read."); }

} // namespace CommandMessages
