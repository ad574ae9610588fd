#include "Editor/CanvasTextField.h"

#include "Annotation/AnnotationRenderer.h"

#include <cmath>
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The text as the field shows it, a line per block, with the input method's composition in place.
struct ShownText {
    QStringList lines;
    int composingLine = -1;
    int composingAt = 0;
    int composingLength = 0;
    QList<QTextLayout::FormatRange> composingFormats;
    QList<int> blockStarts;
};

ShownText shownText(const QTextDocument &document)
{
    ShownText shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        line.replace(QChar::Nbsp, QLatin1Char(' '));
        if (const QTextLayout *layout = block.layout(); layout && !layout->preeditAreaText().isEmpty()) {
            shown.composingLine = int(shown.lines.size());
            shown.composingAt = layout->preeditAreaPosition();
            shown.composingLength = int(layout->preeditAreaText().size());
            shown.composingFormats = layout->formats();
            line.insert(shown.composingAt, layout->preeditAreaText());
        }
        shown.lines << line;
        shown.blockStarts << block.position();
    }
    return shown;
}

} // namespace

CanvasTextField::CanvasTextField(bool multiLine, QWidget *parent) : QPlainTextEdit(parent), m_multiLine(multiLine)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setTabChangesFocus(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // The canvas shows through; a caption's tag is drawn by the field itself.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setTextOrigin(m_textOrigin);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onEdited)
            onEdited();
    });
}

void CanvasTextField::setMarkFont(const QFont &font)
{
    m_markFont = font;
    // The text edit underneath lays the text out for the screen's dots per inch; at this size its
    // caret and clicks land where the mark's letters are.
    QFont screen = font;
    screen.setPointSizeF(font.pointSizeF() * 72.0 / logicalDpiY());
    setFont(screen);
    viewport()->update();
}

void CanvasTextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    viewport()->update();
}

void CanvasTextField::setTag(const QRectF &rect, double corner)
{
    m_tag = rect;
    m_corner = corner;
    viewport()->update();
}

void CanvasTextField::setFill(const QColor &fill)
{
    m_fill = fill;
    viewport()->update();
}

void CanvasTextField::setTextOrigin(QPointF origin)
{
    m_textOrigin = origin;
    // Clicks and the caret's scrolling follow the text's left inset.
    if (document()->documentMargin() != origin.x()) {
        document()->setDocumentMargin(origin.x());
        document()->clearUndoRedoStacks();
    }
    viewport()->update();
}

QSizeF CanvasTextField::textSize(bool orPlaceholder) const
{
    QString text = toPlainText();
    if (text.isEmpty() && orPlaceholder)
        text = placeholderText();
    return AnnotationRenderer::measureTextLines(text, m_markFont).size;
}

QSize CanvasTextField::fittingSize() const
{
    QString text = toPlainText();
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char(' ');
    const QSizeF size = AnnotationRenderer::measureTextLines(text, m_markFont).size;
    // Room for the caret after the last letter.
    const double caret = 2 + cursorWidth();
    return {int(std::ceil(m_textOrigin.x() + size.width() + caret)),
            int(std::ceil(2 * m_textOrigin.y() + size.height()))};
}

void CanvasTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill.isValid() && !m_tag.isEmpty()) {
        QPainterPath tag;
        tag.addRoundedRect(m_tag, m_corner, m_corner);
        painter.fillPath(tag, m_fill);
    }

    const ShownText shown = shownText(*document());
    const bool placeholder = toPlainText().isEmpty() && shown.composingLine < 0;
    const AnnotationRenderer::TextLines text = AnnotationRenderer::measureTextLines(
        placeholder ? placeholderText() : shown.lines.join(QLatin1Char('\n')), m_markFont);
    if (text.lines.empty())
        return;
    std::vector<QPointF> positions = AnnotationRenderer::linePositions(text, m_textOrigin);
    // Scrolled: the edit underneath keeps the caret in view, by pixels sideways and by lines down.
    const size_t firstLine = std::min(size_t(std::max(verticalScrollBar()->value(), 0)), positions.size() - 1);
    const QPointF scroll(horizontalScrollBar()->value(), positions[firstLine].y() - positions.front().y());
    for (QPointF &p : positions)
        p -= scroll;

    QColor ink = m_textColor;
    if (placeholder)
        ink.setAlphaF(0.6f);
    painter.setPen(ink);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    for (size_t i = 0; i < text.lines.size(); ++i) {
        QList<QTextLayout::FormatRange> overlays;
        if (!placeholder && qsizetype(i) < shown.blockStarts.size()) {
            const int start = shown.blockStarts[qsizetype(i)];
            const int end = start + int(document()->findBlock(start).length()) - 1;
            for (const QAbstractTextDocumentLayout::Selection &s : context.selections) {
                const int from = std::max(s.cursor.selectionStart(), start);
                const int to = std::min(s.cursor.selectionEnd(), end);
                if (from < to)
                    overlays.append({from - start, to - from, s.format});
            }
            if (int(i) == shown.composingLine)
                overlays += shown.composingFormats;
        }
        text.lines[i].layout->draw(&painter, positions[i], overlays);
    }

    // The caret, where the edit underneath has it and while it blinks on; within a composition,
    // where the input method puts it.
    int cursor = context.cursorPosition;
    if (cursor == -1)
        return;
    size_t line = 0;
    int at = 0;
    if (cursor < -1 && shown.composingLine >= 0) {
        line = size_t(shown.composingLine);
        at = shown.composingAt - (cursor + 2);
    } else if (cursor >= 0 && !placeholder) {
        const QTextBlock block = document()->findBlock(cursor);
        line = size_t(std::max(block.blockNumber(), 0));
        at = cursor - block.position();
        if (int(line) == shown.composingLine && at > shown.composingAt)
            at += shown.composingLength;
    }
    if (line < text.lines.size()) {
        painter.setPen(m_textColor);
        text.lines[line].layout->drawCursor(&painter, positions[line], at, cursorWidth());
    }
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
