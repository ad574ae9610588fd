/*
 * Translates between a value in the setup's range and the whole ticks 0 to 1000 of a QSlider. A
 * move by the user goes through moved(), which snaps the value and passes it to the write
 * callback. The badge and the stored value change only when the owner calls display() with the
 * result. A new setup can arrive at any time and is applied to the same child widgets.
 */
#include "RecordingEditor/SidePanel/PanelSlider.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Localization/Localization.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/TimelineColors.h"

#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon resetIcon(const QWidget *widget)
{
    QIcon icon;
    const double dpr = widget->devicePixelRatioF();
    icon.addPixmap(
        QPixmap::fromImage(Symbols::image(QStringLiteral("rotate-ccw"), 12, TimelineColors::secondary(widget), dpr)));
    // The paler pixmap is registered for the disabled state, so enabling or disabling the button
    // is enough to change its look.
    icon.addPixmap(QPixmap::fromImage(
                       Symbols::image(QStringLiteral("rotate-ccw"), 12, TimelineColors::secondary(widget, 0.35), dpr)),
                   QIcon::Disabled);
    return icon;
}

} // namespace

InspectorSlider::InspectorSlider(Setup setup, std::function<void(double)> write, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_write(std::move(write))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_title = InspectorViews::text({}, 12.5, QFont::Medium);
    m_title->setWordWrap(true); // long titles of other languages keep the column's width
    top->addWidget(m_title);
    top->addStretch(1);
    m_badge = InspectorViews::text({}, 11.5, QFont::DemiBold, true, true);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setContentsMargins(7, 2, 7, 2);
    const QColor capsule = TimelineColors::primary(this, 0.06);
    // Appended to the label's present style sheet rather than replacing it, so styling applied by
    // text() is kept.
    m_badge->setStyleSheet(m_badge->styleSheet()
                           + QStringLiteral("QLabel#badge { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                                 .arg(capsule.red())
                                 .arg(capsule.green())
                                 .arg(capsule.blue())
                                 .arg(capsule.alphaF()));
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_badge, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, ticks);
    m_slider->setAttribute(Qt::WA_MacSmallSize);
    connect(m_slider, &QSlider::valueChanged, this, &InspectorSlider::moved);
    bottom->addWidget(m_slider, 1);
    m_reset = new QToolButton;
    m_reset->setAutoRaise(true);
    m_reset->setIcon(resetIcon(this));
    m_reset->setToolTip(L("恢复默认"));
    // Reads m_setup at the moment of the click, so a setup supplied later takes effect without
    // reconnecting.
    connect(m_reset, &QToolButton::clicked, this,
            [this] { EditorControlActions::resetSlider(m_setup.reset, m_setup.defaultValue, m_write); });
    bottom->addWidget(m_reset);
    column->addLayout(bottom);
    applySetup();
}

// Shows the last value again because a new range moves its tick: 2 sits at tick 500 in 1 to 3, but
// at 250 in 1 to 5.
void InspectorSlider::setSetup(Setup setup)
{
    m_setup = std::move(setup);
    applySetup();
    display(m_value, m_badge->text());
}

void InspectorSlider::applySetup()
{
    m_title->setText(m_setup.title);
    m_slider->setAccessibleName(m_setup.title);
    const double span = m_setup.range.upper - m_setup.range.lower;
    // Converts the step to ticks: 0.1 over a span of 4 gives 25, and a page step of 125. The
    // minimum of 1 keeps the arrow keys working when a step is smaller than a tick, and an empty
    // range avoids the division.
    m_slider->setSingleStep(span > 0 ? std::max(1, int(std::lround(m_setup.step / span * ticks))) : 1);
    m_slider->setPageStep(m_slider->singleStep() * 5);
    m_reset->setAccessibleName(L("恢复%@默认值", m_setup.title));
    // With neither a default nor a reset action there is nothing to go back to, so the button
    // disappears.
    m_reset->setVisible(m_setup.defaultValue || m_setup.reset);
}

void InspectorSlider::display(double value, const QString &text)
{
    m_value = value;
    m_badge->setText(text);
    m_slider->setAccessibleDescription(text);
    const double span = m_setup.range.upper - m_setup.range.lower;
    // Without the blocker, setValue() would trigger moved() and write the tick-rounded value back
    // to the model.
    const QSignalBlocker blocker(m_slider);
    // In a range of 1 to 3, 2.2 becomes tick 600. A value outside the range parks the handle at
    // the nearer end, while m_value and the badge keep what was passed in.
    m_slider->setValue(span > 0 ? int(std::lround((m_setup.range.clamped(value) - m_setup.range.lower) / span * ticks))
                                : 0);
    refreshReset();
}

void InspectorSlider::refreshReset()
{
    // Differences up to half a step count as the default: with a default of 0.08 and a step of
    // 0.01, 0.084 leaves the button disabled and 0.09 enables it. A custom reset action keeps it
    // enabled whatever the value.
    m_reset->setEnabled(m_setup.reset
                        || (m_setup.defaultValue && std::abs(m_value - *m_setup.defaultValue) > m_setup.step * 0.5));
}

QString InspectorSlider::badgeText() const { return m_badge->text(); }

// Tests isHidden() rather than isVisible(), so the answer holds even before the window is shown. A
// disabled parent group also makes it false.
bool InspectorSlider::offersReset() const { return !m_reset->isHidden() && m_reset->isEnabled(); }

void InspectorSlider::drag(double position)
{
    const double span = m_setup.range.upper - m_setup.range.lower;
    // Signals aren't blocked here, so a changed tick runs through moved() and is written; landing
    // on the current tick writes nothing.
    m_slider->setSliderPosition(int(std::lround((position - m_setup.range.lower) / span * ticks)));
}

void InspectorSlider::moved(int tick)
{
    // Tick 333 in a range of 1 to 3 gives 1.666, which is then snapped to the setup's step.
    const double x = m_setup.range.lower + (m_setup.range.upper - m_setup.range.lower) * tick / ticks;
    m_write(EditorControlActions::snappedSliderValue(x, m_setup.range.lower, m_setup.range.upper, m_setup.step));
}
