#pragma once

#include <QString>

// A system error (errno, or FileToolkit::notRegularFile) as a reason the user reads in the
// interface language; command-protocol errors keep the system's English text instead.
QString systemErrorText(int error);
