#pragma once

#include <QObject>

class QCoreApplication;

// Value controls (combo boxes, sliders, spin boxes) change only by a deliberate act: the wheel
// over one scrolls whatever holds it unless the control has keyboard focus, and the wheel never
// gives it that focus. Installed once on the application, it holds for every window.
class WheelRule : public QObject {
    Q_OBJECT
public:
    static void install(QCoreApplication &app);
    // A combo box, slider or spin box; scroll bars keep their wheel.
    static bool isValueControl(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
