#pragma once

#include "History/HistoryEntry.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryWindow.h"
#include "WindowFocus.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>

class HistoryStore;

class QKeyEvent;
class QSettings;
class QWheelEvent;
class QWidget;

// The full-screen history browser: one window per screen over one model. It takes the keys of its
// windows, closes when the app loses the focus or the screens change, and gives the focus back to
// the app that had it. Made for one opening; main thread only.
class HistoryBrowser : public QObject {
    Q_OBJECT
public:
    HistoryBrowser(HistoryStore &store, QSettings &settings, std::optional<QRectF> flyTarget,
                   HistoryBrowserModel::Environment environment = {}, QObject *parent = nullptr);
    ~HistoryBrowser() override;

    std::function<void(const HistoryEntry &)> onCopy;
    std::function<void(const HistoryEntry &)> onPin;
    std::function<void()> onClose;

    HistoryBrowserModel &model() { return *m_model; }
    std::optional<QRectF> flyTarget() const { return m_flyTarget; }
    const std::optional<RunningApplication> &previousApp() const { return m_previousApp; }
    QList<HistoryWindow *> windows() const;
    HistoryWindow *mainWindow() const { return m_mainWindow; }
    bool isClosed() const { return m_closed; }

    void show();
    // Loads ahead what a first opening would wait for: the icon theme, and the faces and sizes the
    // browser draws its texts in. Main thread; some milliseconds, once.
    static void prepare();
    // Without `fading` the windows go at once (a capture is about to read the screen).
    void close(bool restoringFocus, bool fading = true);
    void copySelected();
    void pinSelected();
    // A drag of a capture out of the browser begins: the browser goes out of sight and out of the
    // way of the drop, keys no longer reach it, and it closes once the drag is over.
    void beginDrag();
    bool isDragging() const { return m_dragging; }
    // Drags `entry` out of the browser as a file copy, from a card or tile of `source`.
    static void dragOut(HistoryBrowserModel &model, const HistoryEntry &entry, QWidget *source);
    // True when the key or the wheel turn was the browser's.
    bool handleKey(const QKeyEvent &event);
    bool handleScroll(const QWheelEvent &event);

    // Whether the copy flight is left out (the user asked for less motion).
    std::function<bool()> reducesMotion = [] { return qEnvironmentVariableIntValue("MIRVELTA_REDUCE_MOTION") != 0; };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool owns(QObject *object) const;
    void togglePreview();
    void fly(const HistoryEntry &entry);

    // Shared with the windows, which fade out after the browser has gone.
    std::shared_ptr<HistoryBrowserModel> m_model;
    std::optional<QRectF> m_flyTarget;
    QList<QPointer<HistoryWindow>> m_windows;
    QPointer<HistoryWindow> m_mainWindow;
    QList<QMetaObject::Connection> m_observers;
    std::optional<RunningApplication> m_previousApp;
    bool m_closed = false;
    bool m_dragging = false;
    bool m_hadFocus = false; // one of its windows has held the keyboard focus
    double m_scrollCarry = 0; // precise wheel distance not yet turned into a step
    std::optional<quint64> m_lastWheelStep; // event time of the last plain wheel step, ms
};
