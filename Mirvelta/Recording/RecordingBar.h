#pragma once

#include "Editor/ResizeEdges.h"
#include "Geometry/CanvasRatio.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

class BarButton;
class GlassSurface;
class QHBoxLayout;
class QLabel;
class QScreen;
class QWidget;
class RecordingAreaPanel;
class RecordingBorder;

// The floating dark glass bar of a recording: the area's pixel size (a button that opens the area
// panel when the area may change), the sound switches, select again, start; while recording the
// elapsed time with a blinking dot, and stop. For a display area it keeps the dashed border around
// the area, through which the area is moved and resized. It reports requests through its
// callbacks and changes no session state. Main thread only.
class RecordingBar : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int height = 46;

    // `region`: global points on `screen`.
    RecordingBar(const QRectF &region, QScreen *screen, bool adjustable, CanvasRatio ratio,
                 const QString &shortcutDisplay, std::function<void()> onStart, std::function<void()> onReselect,
                 std::function<void()> onStop, std::function<void()> onCancel, QObject *parent = nullptr);
    ~RecordingBar() override;

    void show();
    void hide();
    void showStarting();
    void showRecording();
    void showStopping();
    // False when no area panel was open.
    bool closeAreaPanel(bool discardingEdits);
    void moveArea(const QRectF &region);

    // Told the new area after each change made through the bar, its border or its panel.
    std::function<void(QRectF)> onRegionChange;

    // The area's size as it will be recorded: "1920 × 1080".
    static QString sizeText(QSizeF points, double scale);
    // "%02d:%02d", minutes not wrapped into hours.
    static QString clockText(std::chrono::seconds elapsed);
    // Where the bar goes for an area: under it, else over it, else beside it, else inside it near
    // its bottom (where, without a compositing manager, it is recorded, as the start button's tip
    // says).
    static QRectF placement(const QRectF &area, const QRectF &usable, double width);
    static QColor red();

    // For tests and screenshots.
    QWidget *panel() const { return m_panel; }
    RecordingBorder *border() const { return m_border; }
    RecordingAreaPanel *areaPanel() const;
    QRectF region() const { return m_region; }
    CanvasRatio ratio() const { return m_ratio; }
    BarButton *closeButton() const { return m_close; }
    BarButton *sizeButton() const { return m_sizeButton; }
    BarButton *startButton() const { return m_start; }
    BarButton *stopButton() const { return m_stop; }
    BarButton *systemAudioButton() const { return m_systemAudio; }
    BarButton *microphoneButton() const { return m_microphone; }
    BarButton *reselectButton() const { return m_reselect; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    double dotOpacity() const { return m_dotOpacity; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void tick();
    void toggleAreaPanel();
    void dragBegan(ResizeEdges edges, QPointF mouse);
    void dragged(QPointF mouse);
    void dragEnded();

private:
    void showReady();
    void setRow(const QList<QWidget *> &views);
    QList<QWidget *> currentRow() const;
    void refreshSize();
    void refreshSound();
    void refreshBorder();
    void forgetAreaPanel();

    struct DragStart {
        QPointF mouse;
        QRectF region;
        ResizeEdges edges;
    };

    QRectF m_region;
    QPointer<QScreen> m_screen;
    QRectF m_screenFrame;
    double m_scale = 1;
    QRectF m_usable;
    bool m_adjustable;
    CanvasRatio m_ratio;
    QString m_shortcut;
    std::function<void()> m_onStart, m_onReselect, m_onStop, m_onCancel;
    QWidget *m_panel = nullptr;
    GlassSurface *m_surface = nullptr;
    QHBoxLayout *m_row = nullptr;
    RecordingBorder *m_border = nullptr;
    BarButton *m_close = nullptr;
    BarButton *m_sizeButton = nullptr;
    QLabel *m_sizeLabel = nullptr;
    BarButton *m_systemAudio = nullptr;
    BarButton *m_microphone = nullptr;
    BarButton *m_reselect = nullptr;
    BarButton *m_start = nullptr;
    BarButton *m_stop = nullptr;
    QWidget *m_timeBox = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_time = nullptr;
    QPointer<RecordingAreaPanel> m_areaPanel;
    std::optional<std::chrono::steady_clock::time_point> m_started;
    QTimer m_timer;
    bool m_blink = false;
    double m_dotOpacity = 1;
    std::optional<DragStart> m_dragStart;
    Clock m_clock;
};
