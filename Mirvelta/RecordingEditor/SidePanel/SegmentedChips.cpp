/*
 * Shows a row of chips whose checked state is set from outside. A click only emits chosen() with
 * the chip's index; over() turns that index into an option and hands it to a writer. The highlight
 * moves when the owner answers with display() or setSelected(), so a rejected choice leaves the
 * row unchanged.
 */
#include "RecordingEditor/SidePanel/SegmentedChips.h"

#include "Common/ShotStyle.h"
#include "RecordingEditor/TimelineColors.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// One chip: the selected one sits on an accent tile with white text. Pressing never flips its
// checked state itself; the state follows the model.
class Chip : public QAbstractButton {
public:
    explicit Chip(const QString &label)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Lets the layout squeeze a chip well below its size hint; paintEvent() then fits the
        // label to the remaining width.
        setMinimumWidth(10);
        // Clicking a chip leaves the keyboard focus where it is; only tabbing brings it here.
        setFocusPolicy(Qt::TabFocus);
    }

    // Measured in the bolder font of the selected state, so the hint stays the same when the
    // selection moves.
    QSize sizeHint() const override
    {
        return {QFontMetrics(ShotStyle::font(12, QFont::DemiBold)).horizontalAdvance(text()) + 16, 26};
    }

protected:
    // QAbstractButton calls this on a click and would toggle the chip by default, before the model
    // has accepted the choice.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(rect()).adjusted(0, 0, 0, -1);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 31));
            p.drawRoundedRect(tile.translated(0, 1), 7, 7);
            p.setBrush(ShotStyle::mint());
            p.drawRoundedRect(tile, 7, 7);
        }
        QFont font = ShotStyle::font(12, isChecked() ? QFont::DemiBold : QFont::Medium);
        const double natural = QFontMetricsF(font).horizontalAdvance(text());
        const double room = width() - 8;
        // A label 100 wide in a room of 90 is drawn at 0.9 of its size. In a room of 60 the factor
        // stops at 0.8, and the text is elided below.
        if (natural > room) // shrink to at most 80 %, then cut
            font.setPointSizeF(font.pointSizeF() * std::max(0.8, room / natural));
        p.setFont(font);
        p.setPen(isChecked() ? QColor(Qt::white) : TimelineColors::primary(this, 0.8));
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(room));
        p.drawText(tile, Qt::AlignCenter, shown);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

} // namespace

SegmentedChips::SegmentedChips(const QString &title, const QStringList &labels, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new Chip(labels.at(i));
        // The captured index stays valid because chips are created only in this constructor.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { emit chosen(i); });
        row->addWidget(chip, 1);
        m_chips << chip;
    }
}

// Emits no chosen(), so showing the model's choice can't write it back. An empty index equals no
// chip's number and therefore unchecks them all.
void SegmentedChips::setSelected(std::optional<int> index)
{
    m_selected = index;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(index == i);
}

void SegmentedChips::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(TimelineColors::primary(this, 0.07));
    p.drawRoundedRect(QRectF(rect()), 9, 9);
}
