#pragma once

#include <optional>
#include <QByteArray>

// Whether the desktop asks for less motion. GTK desktops publish their animation switch through
// the XSETTINGS manager as Gtk/EnableAnimations (GNOME's settings daemon mirrors its
// enable-animations key there); MIRVELTA_REDUCE_MOTION, when set, overrides what the desktop says.
namespace DesktopMotion {

// True when motion is to be left out. Asks the X server each time, so a change on the desktop
// counts at once; false without an X server or a settings manager.
bool reduced();

// Gtk/EnableAnimations as the settings manager publishes it; none without a manager or the setting.
std::optional<bool> animationsEnabled();

// The integer setting `name` in an _XSETTINGS_SETTINGS property value; none when absent, of
// another type, or when the data is malformed.
std::optional<int> xsettingsInteger(const QByteArray &data, const QByteArray &name);

} // namespace DesktopMotion
