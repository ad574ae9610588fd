#pragma once
// ctest runs the tests of one executable side by side, each in a process of its own: each process
// keeps its settings (the stored selection ratios) in folders of its own.
#include "TestEnvironment.h"

inline PrivateXdg privateSettingsFolder{PrivateXdg::thisProcess};
