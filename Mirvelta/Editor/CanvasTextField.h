#pragma once

#include <functional>
#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QRectF>
#include <QSize>

// The field a text mark or a step caption is typed into, laid over the canvas. It never wraps
// and keeps the input method on, so composed text (Chinese and the like) arrives as typed.
// Return, Tab and Back-tab commit, Escape cancels; Alt- or Ctrl-Return adds a line break in a
// multi-line field and commits a single-line one. Leaving the field commits.
//
// What is typed is drawn the way the renderer draws the mark it becomes (same layout, font and
// line spacing), so nothing moves or changes size on Return; the text edit underneath only keeps
// the text, the caret and the selection.
class CanvasTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    CanvasTextField(bool multiLine, QWidget *parent = nullptr);

    bool isMultiLine() const { return m_multiLine; }
    // The size that shows the whole text with its insets and the caret: an empty text or an empty
    // last line still counts as one space wide.
    QSize fittingSize() const;
    // The text's size as the mark draws it; the placeholder's when the text is empty and
    // `orPlaceholder` is set.
    QSizeF textSize(bool orPlaceholder = false) const;
    // The mark's font: its point is one unit of the canvas, as the renderer sets text.
    QFont markFont() const { return m_markFont; }
    void setMarkFont(const QFont &font);
    void setTextColor(const QColor &color);
    // A rounded tag drawn behind the text in `fill`, in the field's coordinates; an invalid
    // colour: none.
    void setTag(const QRectF &rect, double corner);
    void setFill(const QColor &fill);
    // Where the text's top-left corner is drawn, in the field's coordinates.
    QPointF textOrigin() const { return m_textOrigin; }
    void setTextOrigin(QPointF origin);

    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void()> onEdited;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_multiLine;
    QFont m_markFont;
    QColor m_textColor = Qt::black;
    QRectF m_tag;
    double m_corner = 0;
    QColor m_fill;
    QPointF m_textOrigin{2, 1};
};
