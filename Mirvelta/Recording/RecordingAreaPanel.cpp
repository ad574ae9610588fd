/*
 * Turns typed numbers, arrow keys and menu choices into a region held as whole screen pixels in
 * m_area. Sizes pass through resize() and then commit(), offsets go to commit() directly, and
 * commit() is where an edit is stored, shown and reported. The fields are output as well as input:
 * refresh() rewrites all four from m_area, so text that was not accepted gives way to the number
 * in force. m_closing marks the time in which close() hides the panel, when lost focus and lost
 * activation must start nothing new.
 */
#include "Recording/RecordingAreaPanel.h"

#include "Common/ShotStyle.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"
#include "Recording/BarButton.h"
#include "Recording/RecordingOptions.h"
#include "Recording/RecordingSizes.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(ShotStyle::font(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,50%);"));
    return label;
}

// The name reaches assistive tools only; the visible captions label a pair of fields each, so they
// could not tell width from height.
QLineEdit *areaField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setFixedSize(74, 30);
    field->setAlignment(Qt::AlignCenter);
    field->setAccessibleName(L("%@（像素）", name));
    field->setFont(ShotStyle::font(13, QFont::Medium, true));
    field->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,7%);"
                                        " border: 1px solid rgba(255,255,255,8%); border-radius: 8px;"
                                        " padding: 0 6px; }"));
    return field;
}

} // namespace

RecordingAreaPanel::RecordingAreaPanel(const QRectF &region, QScreen *screen, CanvasRatio ratio, QWidget *ownerPanel,
                                       std::function<void(QRectF)> onChange,
                                       std::function<void(CanvasRatio)> onRatioChange)
    : m_ratio(ratio), m_owner(ownerPanel), m_onChange(std::move(onChange)), m_onRatioChange(std::move(onRatioChange))
{
    // A tool window that may take the keyboard, above the others and without a frame.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    GlassSurface::prepareHost(this);
    // Without a screen the region stands in for the screen frame at scale 1, so the pixel
    // conversions below still have a frame to work in.
    m_screenFrame = screen ? QRectF(screen->geometry()) : region;
    m_scale = screen ? screen->devicePixelRatio() : 1;
    m_screenPixels = RecordingArea::screenPixels(m_screenFrame.size(), m_scale);
    m_area = RecordingArea::pixels(region, m_screenFrame, m_scale);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new GlassSurface(18, false, true, std::nullopt);
    outer->addWidget(surface);

    // The order must match the Field enum: the loop index is cast to Field here and in
    // eventFilter(), and refresh() lists its values the same way.
    const QString names[] = {L("宽度"), L("高度"), L("左边距"), L("上边距")};
    for (int f = 0; f < 4; ++f) {
        m_fields[f] = areaField(names[f]);
        m_fields[f]->installEventFilter(this);
        // In practice this reports a loss of focus: eventFilter() consumes Return and Enter before
        // the line edit sees them.
        connect(m_fields[f], &QLineEdit::editingFinished, this, [this, f] { endEditing(Field(f)); });
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    grid->addWidget(caption(L("尺寸")), 0, 0);
    grid->addWidget(m_fields[width], 0, 1);
    grid->addWidget(caption(QStringLiteral("×")), 0, 2, Qt::AlignHCenter);
    grid->addWidget(m_fields[height], 0, 3);
    grid->addWidget(caption(QStringLiteral("px")), 0, 4);
    grid->addWidget(caption(L("位置")), 1, 0);
    grid->addWidget(m_fields[x], 1, 1);
    grid->addWidget(m_fields[y], 1, 3);
    grid->addWidget(caption(QStringLiteral("px")), 1, 4);

    m_ratioButton = new BarButton(QStringLiteral("ratio"), QString(), true, L("画面比例"));
    m_ratioButton->setFontSize(12.5);
    connect(m_ratioButton, &QAbstractButton::clicked, this, &RecordingAreaPanel::showRatios);
    m_sizesButton = new BarButton(QStringLiteral("square-dashed"), L("常用尺寸"), true, L("常用尺寸"));
    m_sizesButton->setFontSize(12.5);
    connect(m_sizesButton, &QAbstractButton::clicked, this, &RecordingAreaPanel::showSizes);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_ratioButton, 1);
    buttons->addWidget(m_sizesButton, 1);

    auto *separator = new QWidget;
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: rgba(255,255,255,10%);"));

    auto *stack = new QWidget;
    auto *column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(grid);
    column->addWidget(separator);
    column->addLayout(buttons);
    surface->embed(stack, QMargins(16, 14, 16, 8));
    // Fills in the numbers and the ratio button's text before adjustSize() measures the panel.
    refresh();
    adjustSize();
}

// setText() does not emit editingFinished, so writing the fields here cannot lead back into
// endEditing().
void RecordingAreaPanel::refresh()
{
    const int values[] = {m_area.width, m_area.height, m_area.x, m_area.y};
    for (int f = 0; f < 4; ++f)
        m_fields[f]->setText(QString::number(values[f]));
    m_ratioButton->setContent(QStringLiteral("ratio"),
                              m_ratio == CanvasRatio::automatic ? L("自由比例") : m_ratio.title(), true);
}

int64_t RecordingAreaPanel::current(Field f) const
{
    switch (f) {
    case width: return m_area.width;
    case height: return m_area.height;
    case x: return m_area.x;
    default: return m_area.y;
    }
}

// Compares after the pixel rules are applied, so an edit that comes out as the area already held
// rewrites the fields without calling m_onChange. The new area is stored first, so a callback that
// reads area() gets the reported value.
void RecordingAreaPanel::commit(RecordingArea::Pixels area)
{
    const RecordingArea::Pixels kept = RecordingArea::committed(area, m_screenPixels);
    const bool changed = kept != m_area;
    m_area = kept;
    refresh();
    if (changed && m_onChange)
        m_onChange(RecordingArea::region(m_area, m_screenFrame, m_scale));
}

// Sides are in screen pixels. Typed sides pass keepCenter as false, while both menus pass true;
// widthLeads tells which side the user set when the ratio has to decide the other.
void RecordingAreaPanel::resize(double w, double h, bool widthLeads, bool keepCenter)
{
    commit(RecordingArea::resized(m_area, w, h, widthLeads, keepCenter, m_ratio.value(), m_screenPixels,
                                  RecordingArea::minimumSide(m_scale)));
}

void RecordingAreaPanel::apply(Field f, int64_t value)
{
    switch (f) {
    case width: resize(double(value), m_area.height, true, false); break;
    case height: resize(m_area.width, double(value), false, false); break;
    // An offset leaves the size alone, so no ratio is involved. The clamp comes before the
    // narrowing to int: 3000000000 becomes 1000000 instead of a wrapped number, and commit() then
    // fits it to the screen's rules.
    case x: commit({int(std::clamp<int64_t>(value, -1000000, 1000000)), m_area.y, m_area.width, m_area.height}); break;
    case y: commit({m_area.x, int(std::clamp<int64_t>(value, -1000000, 1000000)), m_area.width, m_area.height}); break;
    }
}

void RecordingAreaPanel::endEditing(Field f)
{
    // Hiding the panel takes the focus from the field, which can emit editingFinished in the
    // middle of close().
    if (m_closing)
        return;
    const std::optional<int64_t> typed = RecordingArea::parseField(m_fields[f]->text());
    // Text that gives no number, or the number already held, changes nothing; refresh() then puts
    // the held number back in its plain form.
    if (typed && *typed != current(f))
        apply(f, *typed);
    else
        refresh();
}

bool RecordingAreaPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Finds the field by its address. An object that is not one of the four gives index 4, and its
    // key passes on untouched.
    const int f = int(std::find(std::begin(m_fields), std::end(m_fields), watched) - std::begin(m_fields));
    if (f >= 4)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        // The step gets the field's text as well as the held value, since the text may hold a
        // number that has not been applied yet.
        const int64_t value = RecordingArea::stepped(RecordingArea::parseField(m_fields[f]->text()), current(Field(f)),
                                                     key->key() == Qt::Key_Up, key->modifiers() & Qt::ShiftModifier);
        apply(Field(f), value);
        // The refresh inside apply() dropped the selection; selecting again lets the next digit
        // replace the whole number.
        m_fields[f]->selectAll();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Applied here and consumed, so the focus stays in the field and the line edit does not
        // report the same edit a second time.
        endEditing(Field(f));
        m_fields[f]->selectAll();
        return true;
    }
    return false;
}

// exec() runs its own event loop until the menu closes, so the menu can live on the stack and
// chooseRatio() runs before this method returns.
void RecordingAreaPanel::showRatios()
{
    QMenu menu;
    for (CanvasRatio r : CanvasRatio::allCases()) {
        QAction *a = menu.addAction(r == CanvasRatio::automatic ? L("自由比例") : r.title());
        a->setCheckable(true);
        a->setChecked(r == m_ratio);
        connect(a, &QAction::triggered, this, [this, r] { chooseRatio(r); });
    }
    menu.exec(m_ratioButton->mapToGlobal(QPoint(0, m_ratioButton->height() + 4)));
}

void RecordingAreaPanel::chooseRatio(CanvasRatio ratio)
{
    m_ratio = ratio;
    RecordingOptions::setSelectionRatio(ratio);
    // The ratio is announced before resize() can report a region, so the listener already holds
    // the new ratio when the region arrives.
    if (m_onRatioChange)
        m_onRatioChange(ratio);
    refresh();
    resize(m_area.width, m_area.height, true, true);
}

// Takes the first listed ratio within 0.002 of the size's own, or the free one if none fits;
// keeping the old ratio could bend the chosen size. The tolerance admits sizes rounded to whole
// pixels: 1366 × 768 gives 1.7786, about 0.0009 from 16/9. Unlike chooseRatio(), this does not
// write the ratio to RecordingOptions.
void RecordingAreaPanel::chooseSize(int w, int h)
{
    m_ratio = CanvasRatio::automatic;
    for (CanvasRatio r : CanvasRatio::allCases()) {
        if (r.value() && std::abs(*r.value() - double(w) / h) < 0.002) {
            m_ratio = r;
            break;
        }
    }
    if (m_onRatioChange)
        m_onRatioChange(m_ratio);
    resize(w, h, true, true);
}

void RecordingAreaPanel::saveSize()
{
    RecordingSizes::setSaved(RecordingSizes::withSaved(RecordingSizes::saved(), m_area.width, m_area.height));
}

void RecordingAreaPanel::showSizes()
{
    QMenu menu;
    const auto add = [&](const RecordingSizes::Size &s) {
        QAction *a = menu.addAction(s.title());
        a->setCheckable(true);
        a->setChecked(s.width == m_area.width && s.height == m_area.height);
        // A size larger than the screen in either direction stays listed but cannot be chosen; the
        // tooltip gives the reason.
        if (s.width > m_screenPixels.width() || s.height > m_screenPixels.height()) {
            a->setEnabled(false);
            a->setToolTip(L("超出这块屏幕的尺寸"));
        }
        connect(a, &QAction::triggered, this, [this, s] { chooseSize(s.width, s.height); });
    };
    // Both lists are read once, so the rows and the duplicate check below work from the same
    // sizes.
    const QList<RecordingSizes::Size> presets = RecordingSizes::presets();
    const QList<RecordingSizes::Size> saved = RecordingSizes::saved();
    for (const auto &s : presets)
        add(s);
    if (!saved.isEmpty()) {
        menu.addSeparator();
        menu.addSection(L("已保存"));
        for (const auto &s : saved)
            add(s);
    }
    menu.addSeparator();
    const auto same = [this](const RecordingSizes::Size &s) {
        return s.width == m_area.width && s.height == m_area.height;
    };
    QAction *save =
        menu.addAction(L("保存当前尺寸（%@）", QStringLiteral("%1 × %2").arg(m_area.width).arg(m_area.height)));
    // A size found in either list cannot be saved again.
    save->setEnabled(std::none_of(presets.begin(), presets.end(), same)
                     && std::none_of(saved.begin(), saved.end(), same));
    connect(save, &QAction::triggered, this, &RecordingAreaPanel::saveSize);
    if (!saved.isEmpty())
        connect(menu.addAction(L("清除已保存的尺寸")), &QAction::triggered, this, [] { RecordingSizes::setSaved({}); });
    // QMenu hides the tooltips of its actions unless told otherwise.
    menu.setToolTipsVisible(true);
    menu.exec(m_sizesButton->mapToGlobal(QPoint(0, m_sizesButton->height() + 4)));
}

void RecordingAreaPanel::showPanel()
{
    show();
    raise();
    activateWindow();
    // Focus with the whole number selected, so typing replaces the width at once.
    m_fields[width]->setFocus();
    m_fields[width]->selectAll();
}

void RecordingAreaPanel::close(bool discardingEdits)
{
    // Set around hide() because hiding also changes the activation, which would bring
    // changeEvent() back here. It is cleared afterwards so that the panel can be shown again.
    m_closing = true;
    if (discardingEdits)
        refresh();
    hide();
    m_closing = false;
}

void RecordingAreaPanel::place(const QRectF &anchor, const QRectF &usable)
{
    // The larger of the wanted and the present size, in case the layout has not been applied yet.
    // QWidget:: is needed because the local name hides the method.
    const QSize size = sizeHint().expandedTo(QWidget::size());
    double px = anchor.center().x() - size.width() / 2.0;
    // The right edge is applied last and wins if the panel is wider than the usable area. A panel
    // 300 wide centred on 100 would start at -50 and moves to the usable left edge.
    px = std::min(std::max(px, usable.left()), usable.right() - size.width());
    double py = anchor.bottom() + 8;
    if (py + size.height() > usable.bottom())
        py = anchor.top() - 8 - size.height();
    move(int(std::round(px)), int(std::round(py)));
}

void RecordingAreaPanel::bringForward() { raise(); }

void RecordingAreaPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Another application took the keyboard: the panel closes itself. Our menus and the bar take
    // no activation, so they leave it open.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !m_closing) {
        // Both calls know only this application's windows, so two nulls mean that the keyboard
        // went elsewhere.
        if (QApplication::activePopupWidget() || QApplication::activeWindow())
            return;
        // Hidden before onClose runs, as the listener may let go of the panel there.
        close(false);
        if (onClose)
            onClose();
    }
}
