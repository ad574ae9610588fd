#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <utility>

class QBoxLayout;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;
class QWidget;
class GlassCard;

// The small pieces every settings page is built from: headings, cards, rows, dividers and texts.
namespace SettingsViews {

// The letter spacing (and leading inset) of a key label at `size` points.
int keyLabelSpacing(double size);

// A shortcut's text as it sits on its button: medium weight, spaced out.
class KeyLabel : public QLabel {
    Q_OBJECT
public:
    KeyLabel(const QString &text, double size, QWidget *parent = nullptr);
    void setKeyText(const QString &text) { setText(text); }
};

QColor secondary(const QWidget *widget);
// A symbol of the icon set in the secondary colour, in a box `box` wide.
QLabel *symbol(const QString &name, int size, int box, QColor color = QColor());
// Wrapping text at `size`; `secondary` greys it.
QLabel *text(const QString &text, double size, bool secondary = false, bool wraps = true);
// A borderless button in the link colour, for an action inside a line of text.
QPushButton *linkButton(const QString &title, double size);

// A rounded glass card and the column its rows go in; `inset` is the padding above and below.
GlassCard *card(QVBoxLayout **column, int inset = 3);
// The hairline between two rows, inset `inset` on each side.
QWidget *divider(int inset = 12);
// Symbol, title (and under it the detail, when given), a spacer and the control. Rows with a
// detail are padded 9 above and below and at least 42 high; rows without are 42 high.
QWidget *row(const QString &symbolName, const QString &title, QLabel *detail, QWidget *control);
// Symbol, title and whatever the caller adds at the trailing end.
QWidget *sectionHeading(const QString &title, const QString &symbolName, QWidget *trailing = nullptr);
// Two lines 3 apart (the first one's font is the caller's), a spacer and the control, 12 apart,
// padded 14 left and right and `vertical` above and below.
QWidget *twoLineRow(QLabel *first, QLabel *second, QWidget *control, int vertical);
// Exclusive segments in `group`, each with its id.
QWidget *segmented(QButtonGroup *group, const QList<std::pair<QString, int>> &segments, const QString &name);
// The warning colour of marks and messages.
QColor orange();
void setTextColor(QLabel *label, const QColor &color);

// A block of blocks: heading and card, 8 apart.
QWidget *section(QWidget *heading, QWidget *body);

} // namespace SettingsViews
