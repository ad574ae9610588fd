/*
 * Builds the widgets that settings pages are put together from, with shared sizes, colours and
 * spacings. The larger builders compose the smaller ones: rows and headings take their labels from
 * symbol and text, which in turn use secondary for grey. Each builder returns a new widget without
 * a parent, so the caller has to place it in a layout or otherwise own it; widgets passed in join
 * the returned widget's layout and belong to it from then on. Greyed text and symbol pixmaps keep
 * the colour they were built with, while a divider reads its palette at each paint.
 */
#include "Settings/SettingsViews.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"

#include <cmath>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace SettingsViews {

// Rounded to a whole number because it also serves as a contents margin, which is an integer: size
// 13 gives 0.18 * 13 = 2.34, so 2.
int keyLabelSpacing(double size) { return int(std::lround(0.18 * size)); }

KeyLabel::KeyLabel(const QString &text, double size, QWidget *parent) : QLabel(text, parent)
{
    QFont f = ShotStyle::font(size, QFont::Medium);
    const int spacing = keyLabelSpacing(size);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(f);
    // Letter spacing is added after every character, the last one included; the same amount on the
    // left keeps the text looking centred.
    setContentsMargins(spacing, 0, 0, 0);
}

QColor secondary(const QWidget *widget)
{
    // The base is the widget's own text colour, so the grey suits light and dark palettes alike;
    // without a widget it is black.
    QColor c = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    c.setAlphaF(0.55);
    return c;
}

QLabel *symbol(const QString &name, int size, int box, QColor color)
{
    auto *label = new QLabel;
    // An invalid colour, which is the default argument, stands for the secondary one. The label
    // has no parent yet, so its palette is not one inherited from a page.
    if (!color.isValid())
        color = secondary(label);
    label->setPixmap(QPixmap::fromImage(Symbols::image(name, size, color, label->devicePixelRatioF())));
    label->setFixedWidth(box);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QString());
    return label;
}

QLabel *text(const QString &string, double size, bool isSecondary, bool wraps)
{
    auto *label = new QLabel(string);
    label->setFont(ShotStyle::font(size, QFont::Normal));
    label->setWordWrap(wraps);
    // Keeps Qt from detecting rich text, so a string with angle brackets shows exactly as written.
    label->setTextFormat(Qt::PlainText);
    if (isSecondary)
        setTextColor(label, secondary(label));
    return label;
}

QPushButton *linkButton(const QString &title, double size)
{
    auto *button = new QPushButton(title);
    button->setFont(ShotStyle::font(size, QFont::Normal));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    return button;
}

GlassCard *card(QVBoxLayout **column, int inset)
{
    auto *card = new GlassCard;
    auto *layout = new QVBoxLayout(card);
    const int m = GlassCard::shadowMargin;
    // The layout spans the whole widget, shadow included. The margin m keeps rows within the
    // card's outline, and inset adds padding at the top and bottom only.
    layout->setContentsMargins(m, m + inset, m, m + inset);
    layout->setSpacing(0);
    *column = layout;
    return card;
}

namespace {

class Hairline : public QWidget {
public:
    explicit Hairline(int inset) : m_inset(inset) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.12);
        // With an inset of 12, a divider 400 wide is painted from 12 to 388.
        p.fillRect(QRect(m_inset, 0, width() - 2 * m_inset, 1), c);
    }

private:
    int m_inset;
};

} // namespace

QWidget *divider(int inset) { return new Hairline(inset); }

QWidget *row(const QString &symbolName, const QString &title, QLabel *detail, QWidget *control)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setSpacing(10);
    if (!symbolName.isEmpty())
        h->addWidget(symbol(symbolName, 15, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = text(title, 13, false, false);
    titleLabel->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleLabel);
    // A detail may wrap, so its row can grow beyond 42; a row with the title alone is held at
    // exactly 42 and needs no vertical padding.
    if (detail) {
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
        h->setContentsMargins(14, 9, 14, 9);
        row->setMinimumHeight(42);
    } else {
        h->setContentsMargins(14, 0, 14, 0);
        row->setFixedHeight(42);
    }
    // The stretch gives all spare width to the texts, which pushes the control to the trailing
    // edge.
    h->addLayout(texts, 1);
    if (control)
        h->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QWidget *sectionHeading(const QString &title, const QString &symbolName, QWidget *trailing)
{
    auto *heading = new QWidget;
    auto *h = new QHBoxLayout(heading);
    // The card's shadow margin sits around the card; the heading lines up with its outline.
    h->setContentsMargins(GlassCard::shadowMargin, 0, GlassCard::shadowMargin, 0);
    h->setSpacing(7);
    h->addWidget(symbol(symbolName, 14, 16));
    QLabel *label = text(title, 13, false, false);
    // Replaces the normal weight that text() has just set.
    label->setFont(ShotStyle::font(13, QFont::DemiBold));
    label->setObjectName(QStringLiteral("heading"));
    h->addWidget(label);
    h->addStretch(1);
    if (trailing)
        h->addWidget(trailing);
    return heading;
}

QWidget *twoLineRow(QLabel *first, QLabel *second, QWidget *control, int vertical)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, vertical, 14, vertical);
    h->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(first);
    lines->addWidget(second);
    h->addLayout(lines, 1);
    h->addWidget(control);
    return row;
}

QWidget *segmented(QButtonGroup *group, const QList<std::pair<QString, int>> &segments, const QString &name)
{
    auto *box = new QWidget;
    box->setAccessibleName(name);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The group only tracks the buttons; the box owns them. No segment starts checked, so the
    // caller has to check the one matching the current value.
    group->setExclusive(true);
    for (const auto &[title, id] : segments) {
        auto *segment = new QPushButton(title);
        segment->setCheckable(true);
        segment->setStyleSheet(
            QStringLiteral("QPushButton { padding: 3px 12px; border: 0.5px solid rgba(128,128,128,0.35); background: "
                           "rgba(128,128,128,0.10); } QPushButton:checked { background: palette(highlight); color: "
                           "palette(highlighted-text); }"));
        // An id of -1 would make the group assign one of its own, so the segments need other ids.
        group->addButton(segment, id);
        h->addWidget(segment);
    }
    return box;
}

QColor orange() { return QColor(0xF0, 0x8C, 0x00); }

void setTextColor(QLabel *label, const QColor &color)
{
    // Works on a copy of the label's palette and changes the text role alone, leaving the other
    // roles as they were.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The gap is what is left of 8 after the card's shadow margin: a margin of 6 would leave 2, and
// one of 12 gives 0. It stops at 0 because Qt takes a negative spacing to mean the style's
// default.
QWidget *section(QWidget *heading, QWidget *body)
{
    auto *block = new QWidget;
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    // The card's shadow margin already parts it from the heading.
    v->setSpacing(8 - GlassCard::shadowMargin < 0 ? 0 : 8 - GlassCard::shadowMargin);
    v->addWidget(heading);
    v->addWidget(body);
    return block;
}

} // namespace SettingsViews
