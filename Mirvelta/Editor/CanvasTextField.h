#pragma once

#include <functional>
#include <QPlainTextEdit>
#include <QSize>

// The field a text mark or a step caption is typed into, laid over the canvas. It never wraps
// and keeps the input method on, so composed text (Chinese and the like) arrives as typed.
// Return, Tab and Back-tab commit, Escape cancels; Alt- or Ctrl-Return adds a line break in a
// multi-line field and commits a single-line one. Leaving the field commits.
class CanvasTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    CanvasTextField(bool multiLine, QWidget *parent = nullptr);

    bool isMultiLine() const { return m_multiLine; }
    // The size that shows the whole text: an empty text or an empty last line still counts as one
    // space wide, and a placeholder as wide as itself plus 8 when asked.
    QSize fittingSize() const;
    int placeholderWidth() const;
    void setTextColor(const QColor &color);
    void setFill(const QColor &color); // an invalid colour: clear

    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void()> onEdited;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_multiLine;
};
