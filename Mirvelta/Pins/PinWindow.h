#pragma once

#include "Annotation/Annotation.h"
#include "Editor/ToolTip.h"
#include "Pins/PinAction.h"
#include "Pins/PinArrangement.h"
#include "Pins/PinEditor.h"
#include "Pins/PinEnvironment.h"
#include "Pins/PinZoom.h"
#include "Shortcuts/EditorCommand.h"

#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <vector>

class PinBar;
class PinHead;
class PinHint;
class PinRing;
class PinView;
class QPropertyAnimation;

// One pin: a captured image kept floating above other windows until the user closes it. Owns its
// panel and the pieces around it (head, bar, tooltip, ring menu, the editor while editing), keeps
// the zoom and the marks of the last edit, and hands copy, save and Save As back to whoever
// created it. Pins are never persisted. Main thread only.
class PinWindow : public QObject {
    Q_OBJECT

public:
    // `frame`: where the pin shows, in global points. `scale`: pixels per point, from the image and
    // the frame when none. `actualSize`: the size at zoom 1, the frame's size when none.
    PinWindow(QImage image, const QRectF &frame, std::optional<double> scale = std::nullopt,
              std::optional<QSizeF> actualSize = std::nullopt, PinEnvironment environment = {},
              QObject *parent = nullptr);
    ~PinWindow() override;

    void show();
    // Takes the pin off the screen and tells onClose, once.
    void close();
    bool isClosed() const { return m_closed; }

    // Output requests, each with the pin's current image; an edit in progress is finished first.
    void copy();
    void save();
    void saveAs();
    // A save was asked for and has neither happened nor been given up; the list clears it.
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving) { m_isSaving = saving; }
    // What the bar and the ring menu offer.
    void perform(PinAction action);

    const QImage &image() const { return m_image; }
    const QImage &unmarked() const { return m_unmarked; }
    const std::vector<Annotation> &marks() const { return m_marks; }
    double scale() const { return m_scale; }
    // Where the pin is, in global points; where it is going while it glides into an arrangement.
    QRectF frame() const;
    // Every move and resize of the panel made by the pin goes here.
    void movePanel(const QRect &geometry);
    // Brings what Qt reports of the panel's place in line with where the pin put it, when the X
    // server agrees with the pin; takes a move made by someone else as it is.
    void syncPanel();
    QSizeF baseSize() const { return m_baseSize; }
    double zoom() const { return m_zoom; }
    double startZoom() const { return m_startZoom; }
    PinZoom::Range zoomRange() const { return PinZoom::zoomRange(m_baseSize, m_startZoom); }

    // The one way the zoom and the panel's size change; `unit` (from the top-left) stays put, or
    // lands on `at`.
    void setZoom(double zoom, QPointF unit, std::optional<QPointF> at = std::nullopt);
    // A wheel step in natural-log units; the top-left corner stays.
    void zoomBy(double step);
    void resetZoom();
    // A corner drag: the opposite corner stays where it was while the pointer pulls.
    void beginResize(QPoint corner);
    void resizeToward(QPointF globalPointer);
    void endResize();
    bool isResizing() const { return m_resizeAnchor.has_value(); }

    // Re-annotating in place: the canvas over the pin, the toolbar beside it.
    void beginEditing();
    // True when nothing was being edited or the edit was rendered; false leaves the edit open.
    bool finishEditing();
    bool isEditing() const { return m_editor != nullptr; }
    PinEditor *editor() const { return m_editor.get(); }

    // Glides (or, with motion reduced, jumps) so that its top-left corner lands on `target`'s,
    // zoomed to its width.
    void arrange(const QRectF &target);

    // The bar under the pin while the pointer is near.
    void showBar();
    void placeBar();
    void refreshBar();
    void scheduleHideCheck(std::chrono::milliseconds delay);
    bool canArrangeNow() const { return canArrange && canArrange(*this); }

    void placeHead();
    // The tooltip beside a hovered button, and the zoom badge.
    void showHint(const ToolbarHint &hint, const QRectF &beside, bool preferAbove);
    void hideHint();
    void placeZoomLevel();
    void showZoomLevel();
    bool hintShowsZoom() const { return m_hintShowsZoom; }

    // The ring menu round the head, opened after the pointer rests on it.
    void scheduleRingOpen();
    void openRing();
    void closeRing();
    PinRing *ring() const { return m_ring.get(); }

    PinView *view() const { return m_view.get(); }
    PinBar *bar() const { return m_bar.get(); }
    PinHead *head() const { return m_head.get(); }
    PinHint *hint() const { return m_hint.get(); }

    std::function<void(PinWindow &)> onClose;
    std::function<void(const QImage &)> onCopy;
    std::function<void(const QImage &)> onSave;
    std::function<void(const QImage &)> onSaveAs;
    std::function<void(PinWindow &, PinArrangement)> onArrange;
    std::function<bool(const PinWindow &)> canArrange;
    std::function<EditorKeyMap()> editorKeys = [] { return EditorCommand::defaultKeys(); };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireHead();
    void hideCheck();
    void followPin(bool moved);
    void raiseChrome();
    void showPicture(const QImage &image);
    void editFinished(PinEditor *editor, std::optional<PinEditor::Result> result, QSizeF size);
    QRectF visibleFrame(const QRectF &around) const;

    PinEnvironment m_env;
    QImage m_image;
    double m_scale;
    QImage m_unmarked;
    std::vector<Annotation> m_marks;
    QSizeF m_marksSize;
    QSizeF m_baseSize;
    double m_zoom;
    double m_startZoom;
    struct Anchor {
        QPointF point;
        QPointF unit;
    };
    std::optional<Anchor> m_resizeAnchor;
    std::optional<QPoint> m_headDragOrigin;
    QPoint m_placed; // where the pin last put its panel, or where someone else moved it
    std::optional<QRectF> m_arrangeTarget;
    bool m_closed = false;
    bool m_isSaving = false;
    bool m_hintShowsZoom = false;
    std::unique_ptr<PinView> m_view;
    std::unique_ptr<PinHead> m_head;
    std::unique_ptr<PinBar> m_bar;
    std::unique_ptr<PinHint> m_hint;
    std::unique_ptr<PinRing> m_ring;
    std::unique_ptr<PinEditor> m_editor;
    std::unique_ptr<OneShotTimer> m_hideCheck;
    std::unique_ptr<OneShotTimer> m_hintHide;
    std::unique_ptr<OneShotTimer> m_ringOpen;
    QPropertyAnimation *m_glide = nullptr;
};
