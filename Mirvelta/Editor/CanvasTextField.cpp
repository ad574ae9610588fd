#include "Editor/CanvasTextField.h"

#include <cmath>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

CanvasTextField::CanvasTextField(bool multiLine, QWidget *parent) : QPlainTextEdit(parent), m_multiLine(multiLine)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    setTabChangesFocus(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFill(QColor());
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onEdited)
            onEdited();
    });
}

void CanvasTextField::setTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    QColor faint = color;
    faint.setAlphaF(0.6f);
    pal.setColor(QPalette::PlaceholderText, faint);
    setPalette(pal);
}

void CanvasTextField::setFill(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color.isValid() ? color : QColor(Qt::transparent));
    setPalette(pal);
    viewport()->setAutoFillBackground(color.isValid());
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, !color.isValid());
    viewport()->setAttribute(Qt::WA_TranslucentBackground, !color.isValid());
}

int CanvasTextField::placeholderWidth() const
{
    const QString placeholder = placeholderText();
    if (placeholder.isEmpty())
        return 8;
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(placeholder))) + 8;
}

QSize CanvasTextField::fittingSize() const
{
    QString text = toPlainText();
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char(' ');
    const QFontMetricsF metrics(font());
    double width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Room for the caret after the last letter.
    const double caret = 2 + cursorWidth();
    return {int(std::ceil(width + caret)), int(std::ceil(metrics.lineSpacing() * double(lines.size())))};
}

bool CanvasTextField::event(QEvent *event)
{
    // Tab would move the focus before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (onCommit)
                onCommit();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CanvasTextField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_multiLine && (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        if (onCommit)
            onCommit();
        return;
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        return;
    default: QPlainTextEdit::keyPressEvent(event);
    }
}

void CanvasTextField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A popup (an input method's candidates) or another window taking the focus for a moment
    // does not end the typing; the focus moving elsewhere in the editor does.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (onCommit)
        onCommit();
}
