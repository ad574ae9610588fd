#pragma once

#include <optional>
#include <QAbstractButton>
#include <QColor>
#include <QString>

// The button of the dark glass recording bars: an icon, a text (with an optional leading icon and
// a trailing chevron), an on state in the accent colour, and an optional filled capsule. It draws
// its own hover and pressed plates. Symbol names are those of the icon set; "circle-fill" and
// "stop-fill" are drawn solid.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(std::optional<QString> symbol, std::optional<QString> text, bool chevron, const QString &label,
              QWidget *parent = nullptr);

    void setContent(std::optional<QString> symbol, std::optional<QString> text, bool chevron = false);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    std::optional<QColor> fill() const { return m_fill; }
    void setFill(std::optional<QColor> fill);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    bool isHovering() const { return m_hovering; }
    std::optional<QString> symbol() const { return m_symbol; }
    std::optional<QString> buttonText() const { return m_text; }

    // The colour of the content as drawn now.
    QColor contentColor() const;
    // The plate or capsule colour as drawn now; none when nothing is drawn under the content.
    std::optional<QColor> plateColor() const;

    // White at 0.88: the content of a plain button.
    static QColor ink();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QFont titleFont() const;
    double iconSize() const;
    // The text's width with its icons and spaces.
    int titleWidth() const;

    std::optional<QString> m_symbol;
    std::optional<QString> m_text;
    bool m_chevron = false;
    bool m_on = false;
    std::optional<QColor> m_fill;
    double m_fontSize = 13.5;
    bool m_hovering = false;
};

// A thin vertical separator between groups of bar buttons.
QWidget *barDivider();
