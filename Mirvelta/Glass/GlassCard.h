#pragma once

#include <optional>
#include <QColor>
#include <QImage>
#include <QWidget>

class QAbstractButton;

// The shared card of the app's ordinary windows: a pale, softly shadowed rounded panel (there is no
// system glass on Linux). The widget keeps a margin around the card for the shadow, which shows
// only outside the card's outline; the hairline is drawn over the content.
class GlassCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 16;

    explicit GlassCard(QWidget *parent = nullptr, double cornerRadius = 18, std::optional<QColor> tint = std::nullopt);

    // The card's own rectangle, inside the shadow margin.
    QRect cardRect() const;
    bool isDark() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Hairline;
    double m_radius;
    std::optional<QColor> m_tint;
    Hairline *m_hairline;
    QImage m_shadow; // for the current size and scheme
    QSize m_shadowFor;
    bool m_shadowDark = false;
};

namespace GlassStyle {
// The card's button look: bordered, or filled with the accent when `prominent`.
void glassButton(QAbstractButton *button, bool prominent = false);
// Hides the top `clear` pixels of a widget and fades the next `fade` pixels in.
void fadingTop(QWidget *widget, double clear, double fade);
} // namespace GlassStyle
