/*
 * Shows one zoom segment and lets the user edit, remove or restore it. display() stores the
 * segment, reads its state from the recording model and fills or hides the controls to match;
 * until it has run, the title and the remove button are blank. The control callbacks look up
 * m_segment when they fire, so they act on the segment shown last. Edits go out through the
 * timeline, and the owner has to call display() again for the panel to show their result.
 */
#include "RecordingEditor/SidePanel/SelectedSegmentPanel.h"

#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Localization/Localization.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/FocusPicker.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SegmentedChips.h"
#include "RecordingEditor/TimelineClock.h"
#include "RecordingEditor/TimelineColors.h"
#include "RecordingEditor/TimelineModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace A = EditorControlActions;

namespace {

// Asks for its colour at each paint instead of storing one, so it follows the panel's state after
// a plain repaint.
class TintBar : public QWidget {
public:
    explicit TintBar(std::function<QColor()> color) : m_color(std::move(color)) { setFixedSize(4, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    std::function<QColor()> m_color;
};

// The order must match the chip labels: index 0 is true for a fixed position, index 1 is false for
// following the mouse.
const QList<bool> focusOptions{true, false};

} // namespace

SelectedSegmentPanel::SelectedSegmentPanel(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent)
    : QWidget(parent), m_model(model), m_timeline(timeline)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(11);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_bar = new TintBar([this] { return tint(); });
    header->addWidget(m_bar);
    m_title = InspectorViews::text({}, 13, QFont::DemiBold);
    header->addWidget(m_title);
    m_kind = InspectorViews::text({}, 11.5, QFont::Normal, true);
    header->addWidget(m_kind);
    header->addStretch(1);
    m_close = new QToolButton;
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon(QPixmap::fromImage(
        Symbols::image(QStringLiteral("circle-x"), 14, TimelineColors::secondary(this, 0.6), devicePixelRatioF()))));
    m_close->setToolTip(L("取消选择"));
    m_close->setAccessibleName(L("取消选择"));
    connect(m_close, &QToolButton::clicked, this, [this] { A::deselect(m_timeline); });
    header->addWidget(m_close);
    column->addLayout(header);

    m_time = InspectorViews::text({}, 11.5, QFont::Normal, true, true);
    column->addWidget(m_time);

    m_details = new QWidget;
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(11);
    // This range only gives the slider a non-empty span to start with; display() replaces it with
    // the room the segment really has.
    m_duration = new InspectorSlider(
        {L("停留时长"), {ZoomPlanner::minimumLength, ZoomPlanner::minimumLength + 0.1}, 0.1, std::nullopt, {}},
        [this](double v) { A::setHoldDuration(m_timeline, m_segment, v); });
    details->addWidget(m_duration);
    m_scale = new InspectorSlider({QString(), ZoomSettings::scaleRange, 0.1, std::nullopt, {}},
                                  [this](double v) { m_timeline.setScale(v, m_segment); });
    details->addWidget(m_scale);
    auto *focus = new QVBoxLayout;
    focus->setSpacing(6);
    focus->addWidget(InspectorViews::text(L("放大的位置"), 12.5, QFont::Medium));
    m_focusChips = SegmentedChips::over(L("放大的位置"), focusOptions, {L("固定位置"), L("跟随鼠标")},
                                        [this](bool on) { A::setCustomFocus(m_timeline, m_segment, on); });
    focus->addWidget(m_focusChips);
    // Groups the hint with the picker, which display() adds later, so both can be hidden together.
    m_pickerBox = new QWidget;
    auto *picker = new QVBoxLayout(m_pickerBox);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(6);
    m_pickerHint = InspectorViews::text(L("在画面上点按或拖动，选择要放大的地方"), 11, QFont::Normal, true);
    static_cast<QLabel *>(m_pickerHint)->setWordWrap(true);
    picker->addWidget(m_pickerHint);
    focus->addWidget(m_pickerBox);
    details->addLayout(focus);
    column->addWidget(m_details);

    m_offLabel =
        InspectorViews::symbolText(QStringLiteral("eye-off"), L("点击缩放已关闭，这一段不会出现在视频里"), 11.5, true);
    column->addWidget(m_offLabel);

    m_remove = new QPushButton;
    GlassStyle::glassButton(m_remove, false);
    // One button serves both directions; the action is chosen at the click, from the segment's
    // state at that time.
    connect(m_remove, &QPushButton::clicked, this, [this] { A::removeOrRestore(m_timeline, m_segment); });
    column->addWidget(m_remove);
}

// Shared by the bar and the frame, so the two always agree on whether the segment is active.
QColor SelectedSegmentPanel::tint() const
{
    return m_active ? TimelineColors::zoom() : TimelineColors::secondary(this);
}

void SelectedSegmentPanel::display(const ZoomSegment &s)
{
    m_segment = s;
    const QList<ZoomSegment> segments = m_model.segments();
    // The title counts from 1, so index 2 is shown as segment 3. A segment missing from the list
    // gives -1 and is titled as the first.
    const qsizetype index = segments.indexOf(s);
    const bool removed = m_model.isRemoved(s);
    m_active = m_model.isActive(s);
    const double roomEnd = m_model.room(s).upper;

    m_title->setText(L("第 %ld 段", qlonglong(index < 0 ? 1 : index + 1)));
    m_kind->setText(s.isManual() ? L("手动添加") : L("%ld 次点击", qlonglong(s.clicks)));
    m_time->setText(L("放大 %@ – %@", TimelineClock::preciseClock(s.start), TimelineClock::preciseClock(s.end)));

    m_details->setVisible(!removed);
    // A removed segment shows neither the details nor this note. One that is inactive without
    // being removed shows both, so it can still be edited.
    m_offLabel->setVisible(!removed && !m_active);
    if (!removed) {
        const double lower = ZoomPlanner::minimumLength;
        // The longest hold reaches from the segment's start to the end of its room: start 4 and
        // room end 9 allow 5 seconds. When the room is tighter, the maximum keeps the range at
        // least 0.1 wide, so the slider's span can't become zero. The setup has to come before
        // display(), which places the new value in the new range.
        m_duration->setSetup({L("停留时长"), {lower, std::max(lower + 0.1, roomEnd - s.start)}, 0.1, std::nullopt, {}});
        m_duration->display(s.length(), InspectorTexts::seconds(s.length()));
        const bool ownScale = !A::followsLookScale(m_timeline, s);
        std::function<void()> reset;
        // Resetting passes no scale, which drops the segment's own one. A segment that follows the
        // look gets an empty reset and no default, and InspectorSlider then hides the button.
        if (ownScale)
            reset = [this] { m_timeline.setScale(std::nullopt, m_segment); };
        m_scale->setSetup({A::scaleTitle(m_timeline, s), ZoomSettings::scaleRange, 0.1, std::nullopt, reset});
        const double scale = m_model.scale(s);
        m_scale->display(scale, InspectorTexts::scale(scale));
        const std::optional<QPointF> focus = m_model.focus(s);
        m_focusChips->display(focusOptions, focus.has_value());
        if (focus) {
            // The picker needs a focus point to be constructed, so it is made for the first
            // segment that has one, inserted above the hint and reused from then on.
            if (!m_picker) {
                m_picker = new FocusPicker(m_timeline, s, *focus);
                static_cast<QVBoxLayout *>(m_pickerBox->layout())->insertWidget(0, m_picker);
            } else {
                m_picker->setSegment(s, *focus);
            }
        }
        // When the segment follows the mouse the picker is only hidden; it stays ready for the
        // next fixed position.
        m_pickerBox->setVisible(focus.has_value());
    }

    const A::RemoveButton button = A::removeButton(m_timeline, s);
    m_remove->setText(button.title);
    m_remove->setIcon(QIcon(QPixmap::fromImage(
        Symbols::image(button.symbol, 13, palette().color(QPalette::ButtonText), devicePixelRatioF()))));
    m_remove->setToolTip(removed ? L("恢复") : L("删除（Delete）"));
    // The frame and the bar take their colour from tint(), which may have changed with m_active
    // above, so the panel has to be repainted.
    update();
}

void SelectedSegmentPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint();
    QColor border = fill;
    // Scales the tint's own opacity instead of replacing it, so a translucent colour stays
    // proportionally fainter: an inactive tint at 0.5 gives a fill of 0.02 and a border of 0.075.
    fill.setAlphaF(fill.alphaF() * (m_active ? 0.1f : 0.04f));
    border.setAlphaF(border.alphaF() * (m_active ? 0.35f : 0.15f));
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
}
