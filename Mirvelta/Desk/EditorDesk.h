#pragma once

#include "Annotation/Annotation.h"
#include "Annotation/EditorTool.h"
#include "Beautify/BeautifyStyle.h"
#include "Capture/Dressing.h"
#include "Desk/DeskRevisions.h"
#include "Desk/DeskViewport.h"
#include "Editor/EditorOutput.h"
#include "Shortcuts/EditorCommand.h"
#include "WindowFocus.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPromise>
#include <QRectF>
#include <QTimer>
#include <vector>

class DeskView;
class EditorCanvas;
class EditorProperties;
class LookItem;
class QAction;
class QActionGroup;
class QGraphicsPathItem;
class QGraphicsProxyWidget;
class QKeyEvent;
class QLabel;

class QScreen;
class QToolBar;

// The editing desk: an ordinary window in which one picture is annotated, zoomed and, while the
// beautify style is on, previewed as it will be delivered. It never writes files or the clipboard:
// every output goes to its owner through `onOutput`, and it stays open afterwards. It asks before
// closing while marks would be lost. Main thread only.
//
// EditorDesk.cpp: the window, outputs, bookkeeping and closing; EditorDeskKeys.cpp: the toolbar,
// commands and keys; EditorDeskLook.cpp: the viewport and the look preview.
class EditorDesk : public QMainWindow {
    Q_OBJECT
public:
    using OnOutput = std::function<void(EditorDesk *, EditorOutput, const QImage &)>;
    using Dress = std::function<QFuture<Dressing::Placed>(const QImage &, double, const BeautifyStyle &)>;

    EditorDesk(const QImage &image, double scale, QRectF region, QScreen *screen,
               std::optional<RunningApplication> previousApp, EditorKeyMap keys, bool isLong,
               QWidget *parent = nullptr);
    ~EditorDesk() override;

    // Hooks the owner sets before the desk shows.
    OnOutput onOutput;
    std::function<void(EditorCommand)> onToggleLook;
    std::function<BeautifyStyle()> style;
    Dress dress;
    std::function<void(EditorDesk *)> onClose;
    // The system beep for an output that cannot go out; tests count it instead.
    std::function<void()> beep;

    // Marks that come with the picture.
    void load(const std::vector<Annotation> &marks);
    // Renders the first look; finishes once it shows (at once when the style is plain).
    QFuture<void> prepareLook();
    // Brings the desk forward with the keyboard on its canvas.
    void present();
    // The beautify style changed.
    void refreshLook();

    void perform(EditorCommand command);
    void refresh();
    void send(EditorOutput output);

    bool hasUnsavedMarks();
    bool claimHistory();
    void releasePendingDelivery();
    int revision() const { return m_revisions.revision(); }

    void zoom(DeskViewport::Zoom step);
    void fit();
    void place(QScreen *screen);

    // What a key-down does.
    struct KeyAction {
        enum Kind { pass, consume, perform, zoom, fit, leaveTool };
        Kind kind = pass;
        std::optional<EditorCommand> command;
        DeskViewport::Zoom step = DeskViewport::Zoom::actual;
        bool operator==(const KeyAction &) const = default;
    };
    KeyAction keyAction(const QKeyEvent &event) const;
    QString tip(EditorCommand command) const;

    QRectF region() const { return m_region; }
    double scale() const { return m_scale; }
    bool isLong() const { return m_isLong; }
    const std::optional<RunningApplication> &previousApp() const { return m_previousApp; }
    bool isClosed() const { return m_closed; }
    bool fitsWindow() const { return m_fitsWindow; }
    bool isRenderingLook() const { return m_rendering; }
    bool showsLook() const;

    EditorCanvas *canvas() const { return m_canvas; }
    DeskView *view() const { return m_view; }
    EditorProperties *properties() const { return m_properties; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *action(EditorCommand command) const;
    QAction *selectAction() const { return m_selectAction; }
    QString sizeText() const;
    QString zoomText() const;
    // The close question while it is up.
    QMessageBox *closeQuestion() const { return m_question; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct LookState {
        BeautifyStyle style;
        std::optional<int> marks;
        bool operator==(const LookState &) const = default;
    };
    struct Cover {
        QImage image;
        QRectF rect; // pixels of the dressed picture
    };

    void buildToolbar();
    QAction *addCommand(EditorCommand command, const QString &symbol, bool checkable);
    void toolPressed(std::optional<EditorTool> tool);
    void lookPressed();
    void canvasCancel();
    void marksChanged();
    void layoutProperties();
    void refreshZoom();
    void boundsChanged();
    void willClose();
    void askBeforeClosing();

    void updateLook(int delayMs);
    void renderLook(quint64 generation);
    void showLook(const std::optional<Dressing::Placed> &look, const QList<Cover> &covers, bool marksShow);
    void lookSettled();
    static QList<Cover> coverImages(const Dressing::Placed &look);

    QRectF m_region;
    double m_scale;
    bool m_isLong;
    std::optional<RunningApplication> m_previousApp;
    EditorKeyMap m_keys;
    QSize m_pixelSize;
    QSizeF m_shotSize;
    QPointer<QScreen> m_openScreen;

    DeskView *m_view;
    EditorCanvas *m_canvas;
    QGraphicsProxyWidget *m_canvasItem;
    QGraphicsPathItem *m_markArea;
    LookItem *m_lookItem;
    LookItem *m_baseItem;
    QList<LookItem *> m_coverItems;
    EditorProperties *m_properties;
    QToolBar *m_toolbar;
    QLabel *m_sizeLabel;
    QLabel *m_zoomLabel;
    QMap<int, QAction *> m_actions;
    QAction *m_selectAction = nullptr;
    QActionGroup *m_tools = nullptr;
    QPointer<QMessageBox> m_question;

    DeskRevisions m_revisions;
    bool m_closed = false;
    bool m_closeConfirmed = false;
    bool m_closeAfterCopy = false;
    bool m_filtering = false;
    bool m_fitsWindow = true;
    std::optional<double> m_fitted;
    QSize m_lastViewport;

    std::optional<LookState> m_shownLook;
    std::optional<std::pair<BeautifyStyle, bool>> m_backdropOnScreen;
    QTimer m_lookTimer;
    quint64 m_lookGeneration = 0;
    bool m_rendering = false;
    QList<std::shared_ptr<QPromise<void>>> m_lookWaiters;

    const QEvent *m_lastKey = nullptr;
    quint64 m_lastKeyTime = 0;
};
