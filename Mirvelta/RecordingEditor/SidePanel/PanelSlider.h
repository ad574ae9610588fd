#pragma once

#include "Recording/ValueRange.h"

#include <functional>
#include <optional>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// A labelled slider with a value badge and a reset button. It keeps no value of its own: the card
// hands it the model's value and text after every change, and a moved slider writes the nearest
// step inside the range through `write`.
class InspectorSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int ticks = 1000;

    struct Setup {
        QString title;
        ValueRange range;
        double step = 0.1;
        std::optional<double> defaultValue;
        // Replaces writing the default when present.
        std::function<void()> reset;
    };

    InspectorSlider(Setup setup, std::function<void(double)> write, QWidget *parent = nullptr);

    // The model's value and its text; the title, range and reset may change with them.
    void display(double value, const QString &text);
    void setSetup(Setup setup);
    const Setup &setup() const { return m_setup; }
    double value() const { return m_value; }

    QSlider *slider() const { return m_slider; }
    QToolButton *resetButton() const { return m_reset; }
    QString badgeText() const;
    // The reset button is shown, enabled and drawn at full strength (else at 0.35).
    bool offersReset() const;
    // Moves the slider to `position` in the range as a drag would.
    void drag(double position);

private:
    void moved(int tick);
    void applySetup();
    void refreshReset();

    Setup m_setup;
    std::function<void(double)> m_write;
    double m_value = 0;
    QLabel *m_title;
    QLabel *m_badge;
    QSlider *m_slider;
    QToolButton *m_reset;
};
