#pragma once
// ctest runs the tests of one executable side by side, each in a process of its own: each process
// keeps its settings (the stored selection ratios) in a folder of its own.
#include <QTemporaryDir>

inline QTemporaryDir privateSettingsFolder;
inline const bool privateSettings = qputenv("XDG_CONFIG_HOME", privateSettingsFolder.path().toUtf8());
