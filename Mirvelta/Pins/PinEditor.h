#pragma once

#include "Annotation/Annotation.h"
#include "Editor/ToolTip.h"
#include "Pins/PinChrome.h"
#include "Shortcuts/EditorCommand.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <vector>

class EditorCanvas;
class EditorProperties;
class EditorToolbar;
class PinSidePanel;
class QKeyEvent;
class QMouseEvent;

// One edit of a pin's marks: the annotation canvas over the pin's view and the editor's toolbar
// and property bar in a panel beside the pin. Finished exactly once; keeping renders the marks
// over the base and hands back the picture with the marks, so that the next edit at the same size
// can move and erase them again. Main thread only.
class PinEditor : public QObject {
    Q_OBJECT
public:
    struct Result {
        QImage image;
        std::vector<Annotation> marks;
    };

    PinEditor(QImage base, const std::vector<Annotation> &marks, QWidget *host, EditorKeyMap keys);
    ~PinEditor() override;

    void start();
    // False when the marks could not be rendered: the edit then goes on.
    bool finish(bool keeping);
    bool isFinished() const { return m_finished; }
    // Beside the pin, by the same rule as the pin's bar.
    void placeBar();
    bool barAbove() const { return m_barAbove; }

    void perform(EditorCommand command);
    // Whether the key was used up; the rest go on to the pin.
    bool handleKey(const QKeyEvent &event);

    const QImage &base() const { return m_base; }
    EditorCanvas *canvas() const;
    EditorToolbar *toolbar() const { return m_toolbar; }
    PinSidePanel *panel() const { return m_panel.get(); }

    std::function<void(std::optional<Result>)> onFinish;
    std::function<void(std::optional<ToolbarHint>, QRectF)> onHint;
    std::function<void(QMouseEvent *)> onEmptyPress;
    // The beep for marks that cannot be rendered; tests count it instead.
    std::function<void()> beep;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void updateShape();

    QImage m_base;
    QPointer<QWidget> m_host;
    EditorKeyMap m_keys;
    QPointer<EditorCanvas> m_canvas;
    std::unique_ptr<PinSidePanel> m_panel;
    EditorToolbar *m_toolbar;
    EditorProperties *m_properties;
    bool m_finished = false;
    bool m_filtering = false;
    bool m_barAbove = false;
};
