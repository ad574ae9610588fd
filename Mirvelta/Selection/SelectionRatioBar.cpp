/*
 * Builds a glass bar of exclusive buttons, one per ratio, and keeps the checked button and the
 * action's stored ratio in step. A button's id is its position in CanvasRatio::allCases(), and the
 * code converts between ratios and buttons through that order. A click or a call to pick ends in
 * ratioChanged, which stores the ratio and then notifies the host; reload goes the other way and
 * notifies nobody. Showing and hiding run through one opacity effect, which the animation and
 * setAlpha both drive.
 */
#include "Selection/SelectionRatioBar.h"

#include "Common/ShotStyle.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QToolButton>

namespace {

const char *segmentStyle = R"(
QToolButton { color: rgba(255,255,255,0.85); background: rgba(255,255,255,0.07); border: none;
              padding: 4px 10px; min-height: 20px; }
QToolButton:first { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }
QToolButton:last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }
QToolButton:hover { background: rgba(255,255,255,0.14); }
QToolButton:checked { color: rgb(18,31,38); background: rgb(117,240,191); }
)";

} // namespace

SelectionRatioBar::SelectionRatioBar(CaptureAction action, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
    , m_surface(new GlassSurface(22, false, true, std::nullopt, GlassSurface::Blending::behindWindow, this))
    , m_segments(new QWidget)
    , m_group(new QButtonGroup(this))
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_fadeAnimation(new QPropertyAnimation(m_fade, "opacity", this))
{
    auto *caption = new QLabel(L("框选比例"));
    caption->setFont(ShotStyle::font(12, QFont::Medium));
    caption->setStyleSheet(QStringLiteral("color: rgba(235,235,245,0.6); background: transparent;"));

    auto *segmentsLayout = new QHBoxLayout(m_segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(1);
    m_segments->setStyleSheet(QString::fromLatin1(segmentStyle));
    m_segments->setCursor(Qt::ArrowCursor);
    m_segments->setAccessibleName(L("框选比例"));
    const QList<CanvasRatio> ratios = CanvasRatio::allCases();
    for (qsizetype i = 0; i < ratios.size(); ++i) {
        auto *segment = new QToolButton;
        segment->setCheckable(true);
        segment->setText(i == 0 ? L("自由") : ratios[i].title());
        // The digit shown is the ratio's position in the list, the same index that the overlay's
        // handleKey looks up.
        segment->setToolTip(L("按 %@ 键", key(ratios[i])));
        segment->setFont(ShotStyle::font(13, QFont::Normal));
        // Without this a click on a segment could take the keyboard focus away from the selection
        // surface, which handles Escape.
        segment->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(segment, int(i));
        segmentsLayout->addWidget(segment);
    }
    m_group->setExclusive(true);
    reload();
    // idClicked fires for user clicks but not for setChecked, so reload can check a button without
    // writing the ratio back or calling onChange.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { ratioChanged(); });

    auto *row = new QWidget;
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(caption, 0, Qt::AlignVCenter);
    stack->addWidget(m_segments, 0, Qt::AlignVCenter);
    m_surface->embed(row, QMargins(16, 8, 16, 8));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);

    m_fade->setOpacity(1);
    setGraphicsEffect(m_fade);
    m_fadeAnimation->setDuration(150);
    m_fadeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
}

QString SelectionRatioBar::key(CanvasRatio ratio)
{
    const qsizetype i = CanvasRatio::allCases().indexOf(ratio);
    return QString::number(i < 0 ? 0 : i);
}

void SelectionRatioBar::reload()
{
    const qsizetype i = CanvasRatio::allCases().indexOf(m_action.selectionRatio());
    if (QAbstractButton *b = m_group->button(i < 0 ? 0 : int(i)))
        b->setChecked(true);
}

// checkedId is -1 when no button is checked, and the first ratio stands in for it. first() is
// evaluated on each call, so allCases() must not be empty.
CanvasRatio SelectionRatioBar::selectedRatio() const
{
    const QList<CanvasRatio> ratios = CanvasRatio::allCases();
    const int i = m_group->checkedId();
    return ratios.value(i < 0 ? 0 : i, ratios.first());
}

QSize SelectionRatioBar::preferredSize() const
{
    const QSize fitting = m_surface->sizeHint();
    return QSize(fitting.width(), std::max(fitting.height(), 44));
}

bool SelectionRatioBar::takesPointer(QPointF point) const
{
    // A bar faded out during a drag gives its area back to the selection, although the widget
    // itself is not hidden.
    if (isHidden() || alpha() <= 0.01 || !parentWidget())
        return false;
    const QRect frame(m_segments->mapTo(parentWidget(), QPoint(0, 0)), m_segments->size());
    // Segments from x 100 to 300 take the pointer from 96 to 304. The caption and the rest of the
    // glass do not count.
    return QRectF(frame).adjusted(-4, -4, 4, 4).contains(point);
}

double SelectionRatioBar::alpha() const { return m_fade->opacity(); }

void SelectionRatioBar::setAlpha(double alpha)
{
    // A fade still running would overwrite the new opacity at its next step.
    m_fadeAnimation->stop();
    m_fade->setOpacity(alpha);
}

void SelectionRatioBar::animateAlpha(double to)
{
    m_fadeAnimation->stop();
    // Starting from the current opacity lets a fade reverse midway without a jump: stopped at 0.4,
    // it continues from 0.4.
    m_fadeAnimation->setStartValue(m_fade->opacity());
    m_fadeAnimation->setEndValue(to);
    m_fadeAnimation->start();
}

void SelectionRatioBar::pick(int index)
{
    // An index without a button is ignored. setChecked sends no idClicked, so ratioChanged has to
    // be called by hand.
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        ratioChanged();
    }
}

void SelectionRatioBar::mousePressEvent(QMouseEvent *event)
{
    // The glass margin around the segments belongs to what lies beneath.
    event->ignore();
}

void SelectionRatioBar::ratioChanged()
{
    // Stored before onChange runs, so that a host which rereads the action's ratio there gets the
    // new one.
    m_action.setSelectionRatio(selectedRatio());
    if (onChange)
        onChange();
}
