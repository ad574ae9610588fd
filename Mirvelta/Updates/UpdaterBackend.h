#pragma once

#include <QObject>

// What the updates model asks of whatever finds and installs new versions. A build whose updates
// come from the package manager has no backend at all.
class UpdaterBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // How a check ended. `available`: a scheduled check found a version while automatic installs
    // are off; `staged`: a verified version waits to be swapped in at quit.
    enum class Outcome { upToDate, available, staged, failed };
    Q_ENUM(Outcome)

    // Whether a check can start now (none is running).
    virtual bool canCheck() const = 0;
    virtual bool checksAutomatically() const = 0;
    virtual void setChecksAutomatically(bool on) = 0;
    virtual bool installsAutomatically() const = 0;
    virtual void setInstallsAutomatically(bool on) = 0;
    // A check now; `userInitiated` when the user asked for it rather than the schedule.
    virtual void checkForUpdates(bool userInitiated) = 0;

signals:
    void canCheckChanged();
    void automaticFlagsChanged();
    // Every check ends here once; `detail` is the version found or the failure.
    void checkFinished(UpdaterBackend::Outcome outcome, const QString &detail, bool userInitiated);
};
