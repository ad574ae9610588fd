#pragma once

#include "Capture/CaptureAction.h"
#include "Editor/ToolTip.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

class ElidedText;
class QLabel;
class QScreen;
class QWidget;
class RegionClickBlocker;
class ScrollBorder;
class ScrollMask;
class ToolbarButton;

// Everything a scrolling capture shows while it runs: the border around the region, a dimming
// mask over every screen with a hole over the region, the control panel (status line, height,
// backdrop switch, cancel, edit, the other output and finish), its tooltips, and the preview of
// the long image beside the region. With `locksRegion` it also keeps clicks out of the region.
// Knows nothing of capturing: the flow feeds it and hears the user's choices. Main thread only.
class ScrollControls : public QObject {
    Q_OBJECT
public:
    // `region`: global points, on `screen`.
    ScrollControls(const QRectF &region, QScreen *screen, CaptureAction action, bool locksRegion,
                   std::function<void(CaptureAction)> onFinish, std::function<void()> onCancel);
    ~ScrollControls() override;

    void show();
    void hide();
    // The status line (orange with `warning`) and, with a height, the counter; the first height
    // makes the outputs available.
    void update(const QString &text, std::optional<int> height, bool warning);
    void setBackground(bool on);
    void showPreview(const QImage &image);

    bool locksRegion() const { return m_blocker != nullptr; }
    // The largest preview, in points.
    QSizeF previewLimit() const;
    QRectF region() const { return m_region; }

    std::function<void()> onEdit;
    std::function<void()> onToggleBackground;
    // The region became clickable: its button grab was given up after a stall.
    std::function<void()> onUnlocked;

    // For tests and screenshots.
    QWidget *panel() const { return m_panel; }
    QWidget *previewPanel() const { return m_previewPanel; }
    QWidget *tipPanel() const { return m_tip; }
    ScrollBorder *border() const { return m_border; }
    const QList<ScrollMask *> &masks() const { return m_masks; }
    ElidedText *title() const { return m_title; }
    QLabel *counter() const { return m_counter; }
    ToolbarButton *finishButton() const { return m_finishButton; }
    ToolbarButton *otherButton() const { return m_otherButton; }
    ToolbarButton *editButton() const { return m_editButton; }
    ToolbarButton *cancelButton() const { return m_cancelButton; }
    ToolbarButton *backgroundButton() const { return m_backgroundButton; }

    static constexpr std::chrono::milliseconds tipDelay{450};
    static constexpr std::chrono::milliseconds tipWarmth{600};

private:
    void buildPanel();
    void hover(const std::optional<ToolbarHint> &hint, ToolbarButton *button);
    void showTip(const ToolbarHint &hint, ToolbarButton *button);

    CaptureAction m_action;
    std::function<void(CaptureAction)> m_onFinish;
    std::function<void()> m_onCancel;
    QRectF m_region;
    QRectF m_usable;
    QList<ScrollMask *> m_masks;
    ScrollBorder *m_border = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_previewPanel = nullptr;
    QLabel *m_previewImage = nullptr;
    ToolTip *m_tip = nullptr;
    ElidedText *m_title = nullptr;
    QLabel *m_counter = nullptr;
    ToolbarButton *m_backgroundButton = nullptr;
    ToolbarButton *m_cancelButton = nullptr;
    ToolbarButton *m_editButton = nullptr;
    ToolbarButton *m_otherButton = nullptr;
    ToolbarButton *m_finishButton = nullptr;
    QTimer m_tipTimer;
    std::chrono::steady_clock::time_point m_tipWarmUntil{};
    std::unique_ptr<RegionClickBlocker> m_blocker;
};
