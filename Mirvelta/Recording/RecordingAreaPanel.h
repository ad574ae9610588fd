#pragma once

#include "Geometry/CanvasRatio.h"
#include "Recording/RecordingArea.h"

#include <functional>
#include <optional>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class BarButton;
class QLineEdit;
class QScreen;

// The small glass panel under the recording bar with the region in screen pixels (width, height,
// left and top offset), a ratio menu and a menu of common sizes. Every accepted change is snapped
// to the recording's pixel rules and reported as a region in global points. It takes the keyboard
// while it shows, and closes itself when another application becomes active.
class RecordingAreaPanel : public QWidget {
    Q_OBJECT
public:
    enum Field { width, height, x, y };

    RecordingAreaPanel(const QRectF &region, QScreen *screen, CanvasRatio ratio, QWidget *ownerPanel,
                       std::function<void(QRectF)> onChange, std::function<void(CanvasRatio)> onRatioChange);

    void showPanel();
    // Does not call onClose.
    void close(bool discardingEdits);
    // 8 points under the anchor, or above it when there is no room, centred, inside `usable`.
    void place(const QRectF &anchor, const QRectF &usable);
    void bringForward();

    // Called when the panel closed itself.
    std::function<void()> onClose;

    RecordingArea::Pixels area() const { return m_area; }
    CanvasRatio ratio() const { return m_ratio; }
    QLineEdit *field(Field f) const { return m_fields[f]; }
    // A typed value, as the end of editing applies it.
    void apply(Field f, int64_t value);
    void resize(double width, double height, bool widthLeads, bool keepCenter);
    void commit(RecordingArea::Pixels area);
    void chooseRatio(CanvasRatio ratio);
    void chooseSize(int width, int height);
    void saveSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void endEditing(Field f);
    int64_t current(Field f) const;
    void showRatios();
    void showSizes();

    QRectF m_screenFrame;
    double m_scale = 1;
    QSize m_screenPixels;
    RecordingArea::Pixels m_area;
    CanvasRatio m_ratio;
    QPointer<QWidget> m_owner;
    std::function<void(QRectF)> m_onChange;
    std::function<void(CanvasRatio)> m_onRatioChange;
    QLineEdit *m_fields[4] = {};
    BarButton *m_ratioButton = nullptr;
    BarButton *m_sizesButton = nullptr;
    bool m_closing = false;
};
