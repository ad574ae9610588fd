/*
 * Covers one screen with a dimmed backdrop and, in the main window, lays the browser's views over
 * it. The views are all created once; the model's signals then only switch their visibility and
 * refresh the caption. The column's position follows from the window's size and the progress of
 * the opening animation together, so a resize during the rise keeps the right offset. A window
 * that is not the main one has no column, which is why the shared event handlers check for null.
 */
#include "HistoryBrowser/HistoryWindow.h"

#include "Common/Symbols.h"
#include "Desktop.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryFilters.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistoryBrowser/HistoryHints.h"
#include "HistoryBrowser/HistoryLayoutPicker.h"
#include "HistoryBrowser/HistoryPreview.h"
#include "HistoryBrowser/HistorySearchField.h"
#include "HistoryBrowser/HistoryStage.h"
#include "HistoryBrowser/HistoryStrip.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "WindowServer.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// A centred white label owned by `parent`. `alpha` runs from 0 to 255, so 191 is about 75% opaque.
QLabel *text(const QString &content, int pixels, QFont::Weight weight, int alpha, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;").arg(alpha));
    return label;
}

// What the screen shows now. On X11 through shared memory: a plain read of a whole screen takes
// the server tens of milliseconds, which the opening would wait for.
QPixmap desktopOf(QScreen *screen)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A screen's origin is the same in root pixels; only its size scales.
        const QRect pixels(screen->geometry().topLeft(), (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
        // A null image and a thrown exception are both logged and lead to Qt's own grab below.
        try {
            if (QImage image = WindowServer::system()->grab(pixels); !image.isNull()) {
                image.setDevicePixelRatio(screen->devicePixelRatio());
                return QPixmap::fromImage(std::move(image));
            }
            qCWarning(lcHistory) << "could not read the screen under the browser";
        } catch (const WindowServerUnavailable &e) {
            qCWarning(lcHistory) << "could not read the screen under the browser:" << e.what();
        }
    }
    // Window 0 stands for the whole screen.
    return screen->grabWindow(0);
}

} // namespace

HistoryWindow::HistoryWindow(std::shared_ptr<HistoryBrowserModel> model, QScreen *screen, bool isMain,
                             std::function<void()> onBackdrop)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_model(std::move(model))
    , m_onBackdrop(std::move(onBackdrop))
{
    // Closing only hides the window; deleting it is left to its holder.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Both choices belong before the window is shown: translucency has to be set before the native
    // window exists, and a later grab would contain the browser itself.
    if (translucent())
        setAttribute(Qt::WA_TranslucentBackground);
    else if (screen)
        m_desktop = desktopOf(screen);
    setWindowTitle(QStringLiteral("Mirvelta"));
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // Built after the geometry is set, because the column and the preview take their first size
    // from `rect()`.
    if (isMain)
        buildColumn(screen);
}

void HistoryWindow::buildColumn(QScreen *screen)
{
    HistoryBrowserModel &model = *m_model;
    const QRect frame = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    const QRect visible = screen ? screen->availableGeometry() : frame;
    // What panels take from the screen's edges. With 28 points reserved at the top and 48 at the
    // bottom, the margins below become 52 and 64; with nothing reserved they are 32 and 16.
    // Without a screen both rectangles are the same, so both insets are 0.
    const int topInset = visible.top() - frame.top();
    const int bottomInset = frame.bottom() - visible.bottom();

    // The column lies in a widget of its own, placed by hand, so it can rise and fade as one.
    m_column = new QWidget(this);
    m_column->setGeometry(rect());
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, std::max(topInset + 24, 32), 0, bottomInset + 16);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 0, 24, 0);
    top->setSpacing(12);
    m_search = new HistorySearchField(model, m_column);
    m_picker = new HistoryLayoutPicker(model, m_column);
    // The stretches split the width left over by the picker 1:4:1, with the search field in the
    // middle.
    top->addStretch(1);
    top->addWidget(m_search, 4);
    top->addWidget(m_picker);
    top->addStretch(1);
    column->addLayout(top);

    column->addSpacing(14);
    m_filters = new HistoryFilters(model, m_column);
    column->addWidget(m_filters);

    column->addSpacing(10);
    m_grid = new HistoryGridView(m_model, m_column);
    // The grid, the stage, the message and the empty state each have stretch 1. `syncBody()` shows
    // exactly one of them, and hidden widgets take no room, so the visible one gets the remaining
    // height.
    column->addWidget(m_grid, 1);

    m_stage = new HistoryStage(m_model, m_column);
    m_stage->setContentsMargins(0, 24, 0, 24);
    column->addWidget(m_stage, 1);
    m_details = text({}, 13, QFont::Medium, 255, m_column);
    m_details->setContentsMargins(0, 0, 0, 10);
    column->addWidget(m_details);
    m_strip = new HistoryStrip(m_model, m_column);
    column->addWidget(m_strip);

    m_message = text({}, 14, QFont::Medium, 191, m_column);
    column->addWidget(m_message, 1);

    m_empty = new QWidget(m_column);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(10);
    empty->addStretch(1);
    auto *clock = new QLabel(m_empty);
    clock->setAlignment(Qt::AlignCenter);
    clock->setPixmap(QPixmap::fromImage(Symbols::image(QStringLiteral("history"), 34, Qt::white, devicePixelRatioF())));
    empty->addWidget(clock);
    empty->addWidget(text(L("还没有截图历史"), 17, QFont::DemiBold, 255, m_empty));
    empty->addWidget(text(L("复制、保存或钉住的截图会出现在这里。"), 13, QFont::Normal, 179, m_empty));
    empty->addStretch(1);
    column->addWidget(m_empty, 1);

    column->addSpacing(6);
    m_hints = new HistoryHints(model, m_column);
    m_hints->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_hints);

    // A child of the window, not of the column, so it does not rise or fade with it. Created last,
    // it lies above the column.
    m_preview = new HistoryPreview(model, this);
    m_preview->setGeometry(rect());

    connect(&model, &HistoryBrowserModel::shownChanged, this, &HistoryWindow::syncBody);
    connect(&model, &HistoryBrowserModel::layoutChanged, this, [this] {
        syncBody();
        // The backdrop is darker behind the grid.
        update();
    });
    connect(&model, &HistoryBrowserModel::filterChanged, this, &HistoryWindow::syncBody);
    connect(&model, &HistoryBrowserModel::selectionChanged, this, &HistoryWindow::syncDetails);
    // No signal has come yet, so the first state is set by hand.
    syncBody();
}

void HistoryWindow::syncBody()
{
    const HistoryBrowserModel &model = *m_model;
    const bool empty = model.isEmpty();
    // Captures exist but none match. The four states exclude each other: with 12 captures and a
    // search that finds none, `empty` is false and `none` is true, so neither the grid nor the
    // carousel shows.
    const bool none = !empty && model.shown().isEmpty();
    const bool grid = !empty && !none && model.layout() == HistoryLayout::grid;
    const bool carousel = !empty && !none && !grid;
    m_picker->setVisible(!empty);
    // Does not depend on `none`: the chips must stay when nothing matches, or the filter could not
    // be undone there.
    m_filters->setVisible(!empty && (model.hasStarred() || !model.appChoices().isEmpty()));
    m_empty->setVisible(empty);
    m_message->setVisible(none);
    // The search text is named only when it is the sole restriction; with another filter kind
    // active the general message is used.
    if (none)
        m_message->setText(!model.query().isEmpty() && model.filter().kind == HistoryFilter::all
                               ? L("没有截图含有「%@」", model.query())
                               : L("没有符合条件的截图"));
    m_grid->setVisible(grid);
    m_stage->setVisible(carousel);
    m_details->setVisible(carousel);
    m_strip->setVisible(carousel);
    m_hints->setVisible(grid || carousel);
    syncDetails();
}

void HistoryWindow::syncDetails()
{
    if (!m_details)
        return;
    const std::optional<HistoryEntry> entry = m_model->selected();
    if (!entry) {
        // A space, not an empty text, so the label still has a line to lay out and the views
        // around it keep their places.
        m_details->setText(QStringLiteral(" "));
        return;
    }
    // The caption is the capture's own words; the size is faint.
    const QString size = QStringLiteral("%1 × %2").arg(entry->pixelWidth).arg(entry->pixelHeight);
    m_details->setTextFormat(Qt::RichText);
    // The caption is escaped because it goes into rich text, where "a<b" would start a tag. All
    // three values go into one `arg()` call, which replaces them in a single pass; chained calls
    // would also replace a "%3" inside the caption.
    m_details->setText(
        QStringLiteral("%1%2&nbsp;&nbsp;<span style=\"color: rgba(255,255,255,140)\">%3</span>")
            .arg(entry->starred ? QStringLiteral("<span style=\"color: #ffcc00\">★</span>&nbsp;&nbsp;") : QString(),
                 entry->caption().toHtmlEscaped(), size));
}

bool HistoryWindow::translucent() { return Desktop::system().appWindows().canBeTranslucent(); }

void HistoryWindow::resizeEvent(QResizeEvent *event)
{
    // The preview and the column are in no layout of the window, so they are resized here.
    QWidget::resizeEvent(event);
    if (m_preview)
        m_preview->setGeometry(rect());
    placeColumn();
}

void HistoryWindow::placeColumn()
{
    // Moves the column without changing its size: 40 down at appearance 0, 20 at 0.5, and in place
    // at 1.
    if (m_column)
        m_column->setGeometry(rect().translated(0, qRound(riseDistance * (1 - m_appearance))));
}

void HistoryWindow::appear(bool animated)
{
    // Without animation nothing is left to do, as the appearance starts at 1.
    if (!m_column || !animated)
        return;
    auto *opacity = new QGraphicsOpacityEffect(m_column);
    opacity->setOpacity(0);
    // The column now owns the effect.
    m_column->setGraphicsEffect(opacity);
    // Lowered before the animation starts, so the column is not seen in its final place first.
    m_appearance = 0;
    placeColumn();
    auto *rise = new QVariantAnimation(this);
    rise->setStartValue(0.0);
    rise->setEndValue(1.0);
    rise->setDuration(420);
    // A spring that settles without a visible bounce.
    rise->setEasingCurve(QEasingCurve::OutCubic);
    connect(rise, &QVariantAnimation::valueChanged, this, [this, opacity](const QVariant &value) {
        m_appearance = value.toDouble();
        opacity->setOpacity(m_appearance);
        placeColumn();
    });
    // Once in place the column paints directly again, not through the effect's layer.
    connect(rise, &QAbstractAnimation::finished, this, [this] {
        m_appearance = 1;
        placeColumn();
        // This deletes the effect, so the handler above must not run again; the last value is sent
        // before `finished`.
        m_column->setGraphicsEffect(nullptr);
    });
    // The animation deletes itself when it ends. The jump to 16 ms below gives an eased value of
    // about 0.11, so the column starts about 36 down and 11% opaque.
    rise->start(QAbstractAnimation::DeleteWhenStopped);
    // The first frame is already a step into the rise: a frame with none of the column in it would
    // only keep the browser off the screen for one more frame.
    rise->setCurrentTime(16);
}

void HistoryWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The attribute tells what was chosen at construction, even if compositing has changed since.
    // Black is used when there is neither translucency nor a picture of the desktop.
    if (!m_desktop.isNull())
        painter.drawPixmap(rect(), m_desktop);
    else if (!testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(rect(), Qt::black);
    const bool darker = isMain() && m_model->layout() == HistoryLayout::grid;
    // About 72% black behind the grid, 55% otherwise.
    painter.fillRect(rect(), QColor(0, 0, 0, darker ? 184 : 140));
}

void HistoryWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses that child widgets leave unhandled are passed up to here, so gaps between the views
    // count as backdrop too.
    if (event->button() == Qt::LeftButton && m_onBackdrop)
        m_onBackdrop();
}
