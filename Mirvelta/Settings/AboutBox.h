#pragma once

#include <QString>

class QMessageBox;

// "关于 Mirvelta": the version, and where the icon set and the built-in backdrops come from, with
// the icon set's licence in full behind the details button.
namespace AboutBox {

QMessageBox *create();
// The licence notes shown in the box, one paragraph each.
QString notes();

} // namespace AboutBox
