#pragma once
// Synthesized pointer events for the canvas, as a person's mouse gives them, and key-downs as X
// delivers them.
#include "Shortcuts/Keymap.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace EditorTest {

// The scan code is the X key code of the kernel's input code `inputCode` (KEY_A, ...; 0 for none),
// the virtual key is the keysym that key has on the US layout.
inline QKeyEvent keyDown(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text, int inputCode,
                         bool autoRepeat)
{
    static const std::shared_ptr<const Keymap> us = Keymap::fromNames(QStringLiteral("us"));
    const quint32 x = inputCode ? quint32(inputCode + 8) : 0;
    return QKeyEvent(QEvent::KeyPress, key, modifiers, x, x && us ? us->keysym(x) : 0, 0, text, autoRepeat);
}

inline ulong clock = 10000;

inline void send(QWidget *w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, modifiers);
    // Far apart in time unless a test makes a double click itself.
    event.setTimestamp(clock += 1000);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget *w, QPointF p, Qt::KeyboardModifiers m = {})
{
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
}
inline void moveTo(QWidget *w, QPointF p, Qt::KeyboardModifiers m = {})
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
}
inline void release(QWidget *w, QPointF p, Qt::KeyboardModifiers m = {})
{
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m);
}
inline void drag(QWidget *w, QPointF from, QPointF to, Qt::KeyboardModifiers m = {})
{
    press(w, from, m);
    moveTo(w, (from + to) / 2, m);
    moveTo(w, to, m);
    release(w, to, m);
}
// Two presses 50 ms apart: Qt's second is a double click.
inline void doubleClick(QWidget *w, QPointF p)
{
    clock += 1000;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent down(type, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        down.setTimestamp(clock += 50);
        QApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
        up.setTimestamp(clock);
        QApplication::sendEvent(w, &up);
    }
}

inline QImage filled(QSize size, QColor color = QColor(0x33, 0x66, 0xcc))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace EditorTest
