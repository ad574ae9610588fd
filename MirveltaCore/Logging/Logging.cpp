/*
 * Defines the logging categories that the rest of the program writes to.
 */
#include "Logging/Logging.h"

// The string is what logging rules match, so renaming it silently disables existing rules. The
// last argument is the lowest level enabled by default.
Q_LOGGING_CATEGORY(lcShell, "mirvelta.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "mirvelta.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCapture, "mirvelta.capture", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSelection, "mirvelta.selection", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOutput, "mirvelta.output", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHistory, "mirvelta.history", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommands, "mirvelta.commands", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecognition, "mirvelta.recognition", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "mirvelta.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "mirvelta.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecording, "mirvelta.recording", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdates, "mirvelta.updates", QtWarningMsg)
