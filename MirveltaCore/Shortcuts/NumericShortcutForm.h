#pragma once

#include "Shortcuts/Shortcut.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The form shortcuts were stored in before they were stored as text: an object with exactly
// "keyCode", "flags" and "key": a key number of the app's former fixed key table (not an X key
// code), a modifier bit mask of that numbering, and the key's label.
// Read once when the settings still have it, then written again as text.
namespace NumericShortcutForm {

// None when a member is missing or mistyped, or the key stands for no keysym.
std::optional<Shortcut> decode(const nlohmann::json &coded);

// How a dismissed conflict named a decodable shortcut: "<key code>:<modifier bits of the older
// hot-key numbering>"; and how it named the default of the action with that raw value.
std::optional<QString> dismissalName(const nlohmann::json &coded);
QString defaultDismissalName(int rawValue);

} // namespace NumericShortcutForm
