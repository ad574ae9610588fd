/*
 * Builds the key hints for a layout, measures them and paints them as a centred capsule. The width
 * decides the variant: bars are measured from the fullest down, and painting then walks the same
 * groups with the same fonts and gaps. Nothing is cached, so each paint reads the model's current
 * layout and this widget's current width. Measuring and painting are separate passes over the same
 * constants, so a change to a gap or font in one has to be made in the other.
 */
#include "HistoryBrowser/HistoryHints.h"

#include "HistoryBrowser/HistoryBrowserModel.h"
#include "Localization/Localization.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double barHeight = 42;
constexpr double barPadding = 20;
constexpr double hintSpacing = 18;
constexpr double dividerRoom = 1 + 2 * 16;
constexpr double capSpacing = 3;
constexpr double labelSpacing = 7;
constexpr double capHeight = 22;

// Takes the font by value, so the widget's own font is left alone. The pixel size replaces
// whatever size was inherited, which keeps the text in step with the fixed bar and cap heights.
QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

HistoryHints::HistoryHints(HistoryBrowserModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // The widget is 60 px high for a 42 px bar. The bar sits at the top and its shadow reaches
    // down to 48.
    setFixedHeight(int(barHeight) + 18); // room for the bar's shadow
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layout changes both the hints and the bar's width, so the whole widget is repainted. The
    // empty qOverload picks the update() that takes no arguments.
    connect(&m_model, &HistoryBrowserModel::layoutChanged, this, qOverload<>(&QWidget::update));
}

// Each inner list is one group, with a divider painted between groups. Full gives three groups,
// the other variants two. In the carousel, compact and essential differ only by the preview hint,
// as the note on copying belongs to the grid.
QList<QList<HistoryHints::Hint>> HistoryHints::groups(HistoryLayout layout, Variant variant)
{
    const bool grid = layout == HistoryLayout::grid;
    QList<QList<Hint>> groups;
    if (grid)
        groups.append({{{"↑", "↓", "←", "→"}, L("选择"), {}},
                       {{"↩"}, L("复制"), variant == Variant::essential ? QString() : L("或双击")}});
    else
        groups.append({{{"←", "→"}, L("切换"), {}}, {{"↩", "Ctrl+C"}, L("复制"), {}}});
    if (variant == Variant::full)
        groups.append({{{"Ctrl+P"}, L("钉住"), {}}, {{"Ctrl+S"}, L("收藏"), {}}, {{"Ctrl+⌫"}, L("删除"), {}}});
    QList<Hint> last;
    if (variant != Variant::essential)
        last.append({{L("空格")}, L("预览"), {}});
    last.append({{"Tab"}, grid ? L("切换到轮播") : L("切换到平铺"), {}});
    last.append({{"Esc"}, L("关闭"), {}});
    groups.append(last);
    return groups;
}

// Mirrors the steps of x in paintEvent. Each key adds a trailing capSpacing, and the last of these
// is swapped for labelSpacing. Four keys at the minimum width of 26 give 4 * 29 + 7 - 3 = 120,
// which is four caps, three gaps of 3 and one of 7.
double HistoryHints::hintWidth(const Hint &hint) const
{
    const QFontMetricsF caps(sized(font(), 12, QFont::DemiBold));
    const QFontMetricsF label(sized(font(), 13, QFont::Medium));
    const QFontMetricsF note(sized(font(), 13, QFont::Normal));
    double width = 0;
    for (const QString &key : hint.keys)
        width += std::max(14.0, caps.horizontalAdvance(key)) + 12 + capSpacing;
    width += labelSpacing - capSpacing + label.horizontalAdvance(hint.label);
    if (!hint.note.isEmpty())
        width += labelSpacing + note.horizontalAdvance(hint.note);
    return width;
}

double HistoryHints::barWidth(Variant variant) const
{
    const QList<QList<Hint>> all = groups(m_model.layout(), variant);
    // Gaps lie between groups and between hints, hence the size minus one. Three groups start from
    // 40 + 2 * 33 = 106 before any hint is added. This relies on groups() giving no empty group,
    // which would subtract a gap.
    double width = 2 * barPadding + dividerRoom * double(all.size() - 1);
    for (const QList<Hint> &group : all) {
        width += hintSpacing * double(group.size() - 1);
        for (const Hint &hint : group)
            width += hintWidth(hint);
    }
    return width;
}

HistoryHints::Variant HistoryHints::variantFor(double width) const
{
    for (Variant variant : {Variant::full, Variant::compact})
        if (barWidth(variant) <= width)
            return variant;
    // Returned without measuring, so this bar may be wider than the widget. It is still centred
    // then, and both ends are cut off equally.
    return Variant::essential;
}

void HistoryHints::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Variant variant = shownVariant();
    const double width = barWidth(variant);
    const QRectF bar((this->width() - width) / 2, 0, width, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 64));
    // Growing the shadow by 2 px on each side makes it 46 high, so its radius also grows by 2, to
    // 23, to keep the ends round.
    painter.drawRoundedRect(bar.translated(0, 4).adjusted(-2, -2, 2, 2), barHeight / 2 + 2, barHeight / 2 + 2);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 px outline inside the bar's edge instead of straddling it.
    painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), barHeight / 2, barHeight / 2);

    const QFont capFont = sized(font(), 12, QFont::DemiBold);
    const QFont labelFont = sized(font(), 13, QFont::Medium);
    const QFont noteFont = sized(font(), 13, QFont::Normal);
    const double mid = bar.center().y();
    double x = bar.left() + barPadding;
    const QList<QList<Hint>> all = groups(m_model.layout(), variant);
    for (qsizetype g = 0; g < all.size(); ++g) {
        if (g > 0) {
            painter.fillRect(QRectF(x + 16, mid - 9, 1, 18), QColor(255, 255, 255, 41));
            x += dividerRoom;
        }
        for (qsizetype h = 0; h < all[g].size(); ++h) {
            const Hint &hint = all[g][h];
            if (h > 0)
                x += hintSpacing;
            painter.setFont(capFont);
            for (const QString &key : hint.keys) {
                const double w = std::max(14.0, QFontMetricsF(capFont).horizontalAdvance(key)) + 12;
                const QRectF cap(x, mid - capHeight / 2, w, capHeight);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 0, 0, 89));
                painter.drawRoundedRect(cap.translated(0, 1), 5, 5);
                painter.setBrush(QColor(255, 255, 255, 43));
                painter.drawRoundedRect(cap, 5, 5);
                painter.setPen(QColor(255, 255, 255, 242));
                painter.drawText(cap, Qt::AlignCenter, key);
                x += w + capSpacing;
            }
            x += labelSpacing - capSpacing;
            painter.setFont(labelFont);
            painter.setPen(QColor(255, 255, 255, 242));
            // The 1000 px width only keeps the text from being clipped. The next position comes
            // from the measured advance below, not from this rectangle.
            painter.drawText(QRectF(x, bar.top(), 1000, barHeight), Qt::AlignLeft | Qt::AlignVCenter, hint.label);
            x += QFontMetricsF(labelFont).horizontalAdvance(hint.label);
            if (!hint.note.isEmpty()) {
                x += labelSpacing;
                painter.setFont(noteFont);
                painter.setPen(QColor(255, 255, 255, 140));
                painter.drawText(QRectF(x, bar.top(), 1000, barHeight), Qt::AlignLeft | Qt::AlignVCenter, hint.note);
                x += QFontMetricsF(noteFont).horizontalAdvance(hint.note);
            }
        }
    }
}
