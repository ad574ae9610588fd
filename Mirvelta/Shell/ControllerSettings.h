#pragma once

#include "Output/ImageFormat.h"

#include <QSettings>

// The controller's persisted settings as construction reads them: absent or unusable stored values
// give the fallbacks, and nothing is written back.
struct ControllerSettings {
    bool showsMenuBarIcon = true;
    bool playsCaptureSound = true;
    bool freezesScreen = true;
    bool showsDockIcon = true;
    bool opensRecognizedText = false;
    ImageFormat imageFormat = ImageFormat::png;
    bool keepsHistory = true;
    int historyDays = 7;
    bool allowsCommands = false;

    static ControllerSettings read(const QSettings &preferences);
};
