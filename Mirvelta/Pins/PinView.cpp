/*
 * Paints a pin's picture with its rim and turns pointer, wheel and key events into calls on the
 * owning PinWindow. A left press in a corner starts a resize at once; elsewhere it is only
 * remembered and becomes a move once the pointer has travelled. The release ends either. The view
 * leaves its geometry to the owner, and the resize event that comes back recuts the window's shape
 * where there is no translucency.
 */
#include "Pins/PinView.h"

#include "Desktop.h"
#include "Localization/Localization.h"
#include "Pins/PinWindow.h"
#include "Shortcuts/KeyPress.h"
#include "Shortcuts/UsKeyboard.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

QPainterPath rounded(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

Qt::CursorShape resizeCursor(QPoint corner)
{
    // Top-left and bottom-right share one diagonal, the other two the other.
    return corner.x() == corner.y() ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

} // namespace

PinView::PinView(PinWindow &owner, const QImage &image)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
    , m_picture(image)
    , m_translucent(Desktop::system().appWindows().canBeTranslucent())
{
    // Without a compositor the corners are cut with a shape instead.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    // The owner holds the view in a unique_ptr, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, moves arrive only while a button is down and the resize cursor could not
    // follow a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(L("钉图"));
    setAccessibleName(L("钉图"));
    setToolTip(L("拖动移动 · 滚动或拖动四角缩放 · 双击关闭 · 点一下后可按 Esc 关闭、Ctrl+C 拷贝 · 右键更多"));
}

void PinView::setPicture(const QImage &image)
{
    // Replaced whole, scaled copy included: PinPicture remakes its copy only for a new size and
    // would go on drawing the old contents at the same one.
    m_picture = PinPicture(image);
    update();
}

void PinView::setEditing(bool on)
{
    // Switching editing off sets no cursor here; the next pointer move chooses it in
    // updateCursor().
    m_editing = on;
    if (on && m_showsResizeCursor) {
        unsetCursor();
        m_showsResizeCursor = false;
    }
}

void PinView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    const double radius = PinZoom::cornerRadius(bounds.size());
    p.save();
    p.setClipPath(rounded(bounds, radius));
    // The size is asked for in device pixels. A 300×200 view at ratio 2 asks for 600×400; a
    // 1200×800 picture is then at exactly half size, the limit at which PinPicture hands out its
    // averaged copy.
    p.drawImage(bounds, m_picture.at((bounds.size() * devicePixelRatioF()).toSize()));
    p.restore();
    p.setBrush(Qt::NoBrush);
    // Half a point of inset puts the one-point line wholly inside the edge, and 1.5 puts the light
    // line right next to it. The insets take 1 and 3 points off each side length, hence the two
    // size checks.
    if (bounds.width() > 1 && bounds.height() > 1) {
        p.setPen(QPen(QColor(0, 0, 0, 64), 1));
        p.drawPath(rounded(bounds.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0)));
    }
    if (bounds.width() > 3 && bounds.height() > 3) {
        p.setPen(QPen(QColor(255, 255, 255, 115), 1));
        p.drawPath(rounded(bounds.adjusted(1.5, 1.5, -1.5, -1.5), std::max(radius - 1.5, 0.0)));
    }
}

void PinView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void PinView::updateMask()
{
    if (m_translucent)
        return;
    setMask(QRegion(rounded(rect(), PinZoom::cornerRadius(size())).toFillPolygon().toPolygon()));
}

void PinView::mousePressEvent(QMouseEvent *event)
{
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const auto c = PinZoom::corner(size(), event->position())) {
        m_resizing = c;
        m_owner.beginResize(*c);
        return;
    }
    // A move starts once the pointer travels, so a click only gives the pin the keyboard.
    m_owner.syncPanel();
    m_pressedAt = event->globalPosition();
}

void PinView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizing) {
        m_owner.resizeToward(event->globalPosition());
        return;
    }
    // The distance is the sum of both axes: a travel of (2, 1) starts the move, (1, 1) does not
    // yet.
    if (m_pressedAt && event->buttons().testFlag(Qt::LeftButton)
        && (event->globalPosition() - *m_pressedAt).manhattanLength() >= 3) {
        // Moved by hand, the pin follows every step the app sees; a move handed to the window
        // manager would miss the steps made before it took over.
        m_moveOffset = *m_pressedAt - QPointF(pos());
        m_pressedAt.reset();
    }
    // The offset is taken from the press, so the travel that started the move is not lost. Pressed
    // at (510, 420) on a pin at (500, 400) it is (10, 20), and a pointer at (513, 420) puts the
    // pin at (503, 400).
    if (m_moveOffset && event->buttons().testFlag(Qt::LeftButton)) {
        m_owner.movePanel(QRect((event->globalPosition() - *m_moveOffset).toPoint(), size()));
        return;
    }
    updateCursor(event->position());
}

void PinView::mouseReleaseEvent(QMouseEvent *event)
{
    m_moveOffset.reset();
    m_pressedAt.reset();
    if (m_resizing) {
        // Cleared before updateCursor(), which would otherwise keep the dragged corner's cursor
        // wherever the pointer is.
        m_resizing.reset();
        m_owner.endResize();
        updateCursor(event->position());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PinView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_owner.close();
}

void PinView::leaveEvent(QEvent *event)
{
    // In a corner drag the pointer may run ahead of the pin and leave it; the cursor stays until
    // the release.
    if (!m_resizing && m_showsResizeCursor) {
        unsetCursor();
        m_showsResizeCursor = false;
    }
    QWidget::leaveEvent(event);
}

void PinView::updateCursor(QPointF p)
{
    if (m_editing)
        return;
    // During a resize the dragged corner decides, not the place under the pointer.
    const std::optional<QPoint> c = m_resizing ? m_resizing : PinZoom::corner(size(), p);
    if (!c) {
        if (m_showsResizeCursor) {
            unsetCursor();
            m_showsResizeCursor = false;
        }
        return;
    }
    setCursor(resizeCursor(*c));
    m_showsResizeCursor = true;
}

// A wheel notch is 120 units and gives a step of 0.05, as much as 15 touchpad pixels. Sideways
// scrolling gives 0 and no zoom, but is accepted all the same. The pin's head sends its wheel
// events here too.
void PinView::wheelEvent(QWheelEvent *event)
{
    // Touchpads report pixels, wheels report notches.
    const double d =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() / 300.0 : event->angleDelta().y() / 120.0 / 20.0;
    if (d != 0)
        m_owner.zoomBy(d);
    event->accept();
}

void PinView::keyPressEvent(QKeyEvent *event)
{
    const KeyPress press = KeyPress::fromEvent(*event);
    const Qt::KeyboardModifiers mods = press.modifiers;
    const std::optional<QString> letter = press.shortcutLetter();
    const auto is = [&letter](const char *l) { return letter == QLatin1String(l); };
    // Modifiers are compared whole, here and below, so Ctrl+Shift+C does not count as Ctrl+C.
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Escape || press.keysym == XKB_KEY_Escape)) {
        m_owner.close();
        return;
    }
    if (mods == Qt::ControlModifier) {
        if (is("c"))
            return m_owner.copy();
        if (is("w"))
            return m_owner.close();
        if (is("s"))
            return m_owner.save();
        if (is("0") || UsKeyboard::keypadDigit(press.keycode) == 0)
            return m_owner.resetZoom();
        if (is("e"))
            return m_owner.beginEditing();
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && is("s"))
        return m_owner.saveAs();
    QWidget::keyPressEvent(event);
}

QMenu *PinView::createMenu()
{
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed, so each request needs a fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString &title, const QKeySequence &key, auto &&run) {
        QAction *a = menu->addAction(title);
        a->setShortcut(key);
        QObject::connect(a, &QAction::triggered, menu, run);
        return a;
    };
    add(L("编辑"), QKeySequence(QStringLiteral("Ctrl+E")), [this] { m_owner.beginEditing(); });
    menu->addSeparator();
    add(L("拷贝"), QKeySequence::Copy, [this] { m_owner.copy(); });
    add(L("保存并关闭"), QKeySequence(QStringLiteral("Ctrl+S")), [this] { m_owner.save(); });
    add(L("另存为…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")), [this] { m_owner.saveAs(); });
    add(L("恢复原始大小"), QKeySequence(QStringLiteral("Ctrl+0")), [this] { m_owner.resetZoom(); });
    // Asked once, when the menu is made; the two entries do not change while it is open.
    const bool arrange = m_owner.canArrangeNow();
    add(L("横向整理钉图"), QKeySequence(), [this] { m_owner.perform(PinAction::arrangeRows); })->setEnabled(arrange);
    add(L("纵向整理钉图"), QKeySequence(), [this] { m_owner.perform(PinAction::arrangeColumns); })->setEnabled(arrange);
    menu->addSeparator();
    add(L("关闭钉图"), QKeySequence(QStringLiteral("Ctrl+W")), [this] { m_owner.close(); });
    return menu;
}

void PinView::contextMenuEvent(QContextMenuEvent *event) { createMenu()->popup(event->globalPos()); }
