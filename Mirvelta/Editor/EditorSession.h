#pragma once

#include "Capture/CaptureAction.h"
#include "Editor/EditorKeys.h"
#include "Editor/EditorOutput.h"
#include "Editor/ToolTip.h"
#include "Geometry/RatioFitting.h"
#include "Shortcuts/EditorCommand.h"
#include "WindowFocus.h"

#include <functional>
#include <optional>
#include <QDeadlineTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

class BackdropView;
class EditorCanvas;
class EditorProperties;
class EditorToolbar;
class GlassLabel;
class OverlayWindow;
class QGraphicsOpacityEffect;
class QKeyEvent;
class QPropertyAnimation;
class QScreen;

// The in-place editor: the selection stays where it was, over the frozen screen, with the canvas,
// the toolbar and the properties bar on a full-screen panel. One click or key sends the annotated
// picture on. It reports exactly one output and then closes. Main thread only.
//
// The panel is override-redirect, so the session takes the keyboard with an X grab while it is up;
// its keys are read by an application event filter before any widget sees them.
class EditorSession : public QObject {
    Q_OBJECT
public:
    using OnOutput = std::function<void(EditorSession *, EditorOutput, std::optional<QImage>)>;

    // `window` is the selection overlay's panel on that screen, taken over (and owned from then
    // on) so the overlay turns into the editor in place; none builds a new one.
    EditorSession(QScreen *screen, QRectF region, CaptureAction action, std::optional<RunningApplication> previousApp,
                  EditorKeyMap keys, OverlayWindow *window, std::optional<AspectRatio> ratio, OnOutput onOutput,
                  QObject *parent = nullptr);
    ~EditorSession() override;

    void show();
    // A fixed backdrop can no longer be moved or resized over.
    void setBackdrop(const QImage &image, bool movable);
    // The picture of the selection; `region` (global points) when the selection changed meanwhile.
    void setImage(const QImage &image, std::optional<double> scale = std::nullopt,
                  std::optional<QRectF> region = std::nullopt);
    void activate();
    void close();

    // Whether the device frame and the backdrop are on, shown on their buttons.
    std::pair<bool, bool> beautify() const { return m_beautify; }
    void setBeautify(std::pair<bool, bool> on);
    std::function<void(EditorCommand)> onToggleLook;

    QRectF region() const { return m_region; }
    QScreen *screen() const { return m_screen; }
    double scale() const { return m_scale; }
    CaptureAction action() const { return m_action; }
    const std::optional<RunningApplication> &previousApp() const { return m_previousApp; }
    bool isFinished() const { return m_finished; }

    void flash(const QString &text, const std::optional<QString> &symbol);
    void perform(EditorCommand command);

    using KeyAction = EditorKeyAction;
    KeyAction keyAction(const QKeyEvent &event) const;

    // Window coordinates: the screen's usable area inset by 6 points.
    QRectF barArea() const;
    void layoutBars();

    OverlayWindow *window() const { return m_window; }
    EditorCanvas *canvas() const { return m_canvas; }
    EditorToolbar *toolbar() const { return m_toolbar; }
    EditorProperties *properties() const { return m_properties; }
    GlassLabel *notice() const { return m_notice; }
    ToolTip *tip() const { return m_tip; }
    // The system beep for an output that cannot go out yet; tests count it instead.
    std::function<void()> beep;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshToolbar();
    void finish(EditorOutput output);
    void moveSelection(const QRectF &rect, bool finished);
    void hover(const std::optional<ToolbarHint> &hint, QRect over);
    void showTip(const ToolbarHint &hint, QRect over);
    void canvasCancel();
    void takeKeyboard();

    QPointer<QScreen> m_screen;
    QRectF m_screenFrame;
    QRectF m_region;
    double m_scale;
    CaptureAction m_action;
    std::optional<RunningApplication> m_previousApp;
    QPointer<OverlayWindow> m_window;
    QWidget *m_content;
    BackdropView *m_backdropView;
    EditorCanvas *m_canvas;
    EditorToolbar *m_toolbar;
    EditorProperties *m_properties;
    GlassLabel *m_notice;
    ToolTip *m_tip;
    QTimer m_noticeTimer;
    QGraphicsOpacityEffect *m_noticeOpacity;
    QPropertyAnimation *m_noticeFade; // after its time the notice fades out, then hides
    QTimer m_tipTimer;
    QDeadlineTimer m_tipWarmUntil;
    std::optional<std::pair<ToolbarHint, QRect>> m_pendingTip;
    OnOutput m_onOutput;
    EditorKeyMap m_keys;
    bool m_finished = false;
    bool m_filtering = false;
    int m_keyboardTries = 0;
    std::pair<bool, bool> m_beautify{false, false};
    const QEvent *m_lastKey = nullptr;
    quint64 m_lastKeyTime = 0;
};
