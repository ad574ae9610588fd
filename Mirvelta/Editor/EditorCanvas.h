#pragma once

#include "Annotation/Annotation.h"
#include "Annotation/EditorTool.h"
#include "Annotation/RedactStyle.h"
#include "Editor/ResizeEdges.h"
#include "Geometry/RatioFitting.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <utility>
#include <vector>

class BackdropView;
class CanvasTextField;

// Strokes, arrow heads and step captions reach this far past a mark's outline.
inline constexpr double markMargin = 12;

// The view every editor shows a capture on: the base image at `imageRect`, the committed marks, the
// mark being drawn, the text field being typed into and, in the in-place editor, the movable and
// resizable selection frame. Marks are kept in mark space relative to the image. It never makes
// output: a host renders `annotations` over `image` itself. Main thread only.
//
// EditorCanvas.cpp: state, drawing, zones and undo; EditorCanvasPointer.cpp: the mouse;
// EditorCanvasText.cpp: text and step captions.
class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    // `imageRect` in the canvas's own coordinates.
    explicit EditorCanvas(QRectF imageRect, QWidget *parent = nullptr);
    ~EditorCanvas() override;

    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF &rect);
    // imageRect ∩ bounds.
    QRectF drawableRect() const;

    const QImage &image() const { return m_image; }
    // Replacing the image by another one drops the cached covers of the old one.
    void setImage(const QImage &image);

    const std::vector<Annotation> &annotations() const { return m_annotations; }
    void setAnnotations(std::vector<Annotation> marks);
    // Appends, as one change.
    void load(const std::vector<Annotation> &marks);

    // The frozen screen behind the canvas, also shown by the backdrop view.
    const QImage &backdrop() const { return m_backdrop; }
    void setBackdrop(const QImage &image);
    void setBackdropView(BackdropView *view);

    std::optional<EditorTool> tool() const { return m_tool; }
    // Drops a half-drawn mark; an open text field stays.
    void setTool(std::optional<EditorTool> tool);
    int colorIndex() const { return m_colorIndex; }
    void setColorIndex(int index);
    int size() const { return m_size; }
    void setSize(int index);
    RedactStyle redact() const { return m_redact; }
    void setRedact(RedactStyle style) { m_redact = style; }
    int coverColorIndex() const { return m_coverColorIndex; }
    void setCoverColorIndex(int index);
    std::optional<AspectRatio> ratio() const { return m_ratio; }
    void setRatio(std::optional<AspectRatio> ratio) { m_ratio = ratio; }

    bool showsSelection() const { return m_showsSelection; }
    void setShowsSelection(bool on);
    bool showsBase() const { return m_showsBase; }
    void setShowsBase(bool on);
    bool outlined() const { return m_outlined; }
    void setOutlined(bool on);

    std::function<void()> onPrimaryAction; // double click in the image with no tool
    std::function<void()> onCancel; // right button
    std::function<void()> onChange; // marks changed, or a text field opened or closed
    std::function<void(QMouseEvent *)> onEmptyPress; // press in the image with no tool, no gesture
    // The selection frame was moved or resized (finished at the end of the drag); the host assigns
    // the rectangle to imageRect. Its presence also enables the frame's handles.
    std::function<void(const QRectF &, bool finished)> onMoveSelection;

    // Removes the last mark, or closes the text field (and an empty caption's step).
    void undo();
    bool canUndo() const;
    bool isDragging() const;
    bool isEditingText() const { return m_textField != nullptr; }
    bool editingTextIsEmpty() const;
    void endTextEditing(bool commit);
    // Ends a selection drag that has had no mouse-up, reporting a changed frame once.
    void finishSelectionDragIfNeeded();

    // The mark being drawn, the open text field and the step it captions.
    const std::optional<Annotation> &draft() const { return m_draft; }
    CanvasTextField *textField() const { return m_textField; }
    std::optional<int> stepLabelIndex() const { return m_stepLabelIndex; }
    // What a press near the selection frame grabs, tried in order.
    std::vector<std::pair<QRectF, ResizeEdges>> selectionZones() const;
    bool selectionIsInteractive() const;
    // The mark a drag from `a` to `b` (mark space) makes with a shape tool; none for other tools.
    std::optional<Annotation> shape(EditorTool tool, MarkPoint a, MarkPoint b, bool constrained) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct SelectionDrag {
        QPointF mouse;
        QRectF rect;
        QRectF imageRect;
        std::vector<Annotation> annotations;
        ResizeEdges edges;
    };

    void changed();
    void redrawMarkArea();
    // Where a mark draws, with room for its stroke, in the canvas's coordinates.
    QRectF areaOf(const Annotation &mark) const;
    void setDraft(std::optional<Annotation> draft);
    QColor paletteColor(int index) const;
    MarkPoint imagePoint(QPointF p) const;
    void press(QMouseEvent *event, int clickCount);
    void dragSelection(QMouseEvent *event);
    void updateCursor(QPointF p);
    void beginText(QPointF p);
    void beginStepLabel(int index);
    void textChanged();
    void styleStepLabel(const Annotation &step);
    void placeStepLabel(const Annotation &step);
    void resizeTextField();

    QRectF m_imageRect;
    QImage m_image;
    std::vector<Annotation> m_annotations;
    QPointer<BackdropView> m_backdropView;
    std::optional<EditorTool> m_tool;
    int m_colorIndex = 0;
    RedactStyle m_redact;
    int m_coverColorIndex;
    int m_size = 1;
    bool m_showsSelection = true;
    bool m_showsBase = true;
    bool m_outlined = true;
    std::optional<Annotation> m_draft;
    std::optional<SelectionDrag> m_selectionDrag;
    bool m_selectionMoved = false;
    std::optional<AspectRatio> m_ratio;
    std::optional<QPointF> m_selectionShift;
    std::optional<MarkPoint> m_dragStart;
    std::vector<MarkPoint> m_pencilPoints;
    CanvasTextField *m_textField = nullptr;
    std::optional<int> m_stepLabelIndex;
    QImage m_backdrop;
    // Qt counts clicks only up to two.
    qint64 m_lastPressTime = -1;
    QPointF m_lastPressPos;
    int m_clickCount = 0;
};
