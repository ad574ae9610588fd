#pragma once

#include <functional>
#include <QAbstractButton>
#include <QColor>

// The round symbol button of the floating bars: a plate behind the symbol shows the hovered,
// active (the current tool, a look that is on) and primary states.
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { plain, primary, destructive };

    // `symbol` is the icon set's name; an unknown one shows the fallback symbol.
    ToolbarButton(QString symbol, const QString &label, Role role, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool on);
    Role role() const { return m_role; }
    void setSymbol(const QString &symbol);
    bool isHovering() const { return m_hovering; }
    QColor plateColor() const { return m_plate; }
    QColor symbolColor() const { return m_tint; }
    QString iconName() const { return m_icon; }

    // Told when the pointer enters (true) or leaves (false).
    std::function<void(bool)> onHover;

    QSize sizeHint() const override { return {32, 32}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovering(bool on);
    void updateLook();

    QString m_icon;
    Role m_role;
    bool m_active = false;
    bool m_hovering = false;
    QColor m_plate = Qt::transparent;
    QColor m_tint;
};
