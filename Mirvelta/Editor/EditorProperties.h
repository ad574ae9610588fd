#pragma once

#include "Annotation/EditorTool.h"
#include "Annotation/RedactStyle.h"

#include <functional>
#include <optional>
#include <QList>
#include <QWidget>

class DotButton;
class EditorCanvas;
class StyleChip;

// The choices of the current tool: cover-style chips, size dots and colour dots. Hidden when the
// tool has none. It reports presses; its host tells it what is chosen.
class EditorProperties : public QWidget {
    Q_OBJECT
public:
    explicit EditorProperties(QWidget *parent = nullptr);

    std::function<void(int)> onColor;
    std::function<void(int)> onSize;
    std::function<void(RedactStyle)> onRedact;

    void updateChoices(std::optional<EditorTool> tool, int colorIndex, int size, RedactStyle redact);
    // Presses set the canvas's colour (the cover colour while covering), size and cover style;
    // `changed` then runs. The bar must not outlive the canvas.
    void drive(EditorCanvas *canvas, const std::function<void()> &changed);
    // Shows the canvas's current choices.
    void showChoicesOf(const EditorCanvas &canvas);

    const QList<StyleChip *> &styleButtons() const { return m_styleButtons; }
    const QList<DotButton *> &sizeButtons() const { return m_sizeButtons; }
    const QList<DotButton *> &colorButtons() const { return m_colorButtons; }
    QWidget *styleDivider() const { return m_styleDivider; }
    QWidget *divider() const { return m_divider; }
    // The row holding every chip and dot, inside the capsule's padding.
    QWidget *row() const { return m_row; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<StyleChip *> m_styleButtons;
    QList<DotButton *> m_sizeButtons;
    QList<DotButton *> m_colorButtons;
    QWidget *m_row;
    QWidget *m_styleDivider;
    QWidget *m_divider;
};
