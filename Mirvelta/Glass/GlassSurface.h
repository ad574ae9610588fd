#pragma once

#include <optional>
#include <QColor>
#include <QMargins>
#include <QWidget>

// The translucent backdrop of every floating panel and bar: a dark HUD fill with a white hairline
// and an optional colour wash, rounded. X11 shows translucent windows only while a compositing
// manager runs; without one a glass surface that is (or fills) a window paints opaque in the same
// colours and shapes its window to the rounded outline instead. Inside another window (the
// selection overlay's hint and ratio bar) it always blends with what that window draws beneath.
class GlassSurface : public QWidget {
    Q_OBJECT
public:
    // Only the wash matters here: `clear` and `interactive` ask for effects of a platform glass
    // that X11 has not; `withinWindow` says the surface blends with its own window's content.
    enum class Blending { behindWindow, withinWindow };

    GlassSurface(double cornerRadius, bool clear, bool interactive, std::optional<QColor> tint,
                 Blending blending = Blending::behindWindow, QWidget *parent = nullptr);

    // Where clients put their views; it fills the surface.
    QWidget *content() const { return m_content; }
    // Adds `view` to the content, pinned to its edges with `insets`.
    void embed(QWidget *view, QMargins insets = {});

    double cornerRadius() const { return m_cornerRadius; }
    // Re-applies the outline only when the radius changes (a not-a-number radius always does).
    void setCornerRadius(double radius);

    // The imitation draws no shadow of its own: hosts let their window draw one.
    static bool drawsOwnShadow() { return false; }
    // Whether the surface paints translucent: blending within its window, a compositor running
    // when it was built, or not being its window's whole face.
    bool isTranslucent() const;
    // The wash as painted: the tint with its alpha capped at 0.28.
    std::optional<QColor> wash() const { return m_wash; }
    // Makes a window that will host glass translucent when a compositing manager runs; call before
    // the window is first shown.
    static void prepareHost(QWidget *window);

protected:
    virtual void applyCornerRadius();
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool fillsWindow() const;

    QWidget *m_content;
    double m_cornerRadius;
    std::optional<QColor> m_wash;
    bool m_translucent;
};

// The fill of the glass imitation (a dark HUD material).
QColor glassFill(bool translucent);
