#pragma once

#include <QAbstractButton>

// A choice of the properties bar: it knows whether it is chosen and hovered, and redraws when
// either changes; subclasses draw it.
class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceButton(QWidget *parent = nullptr);

    bool isChosen() const { return m_chosen; }
    virtual void setChosen(bool on);
    bool isHovering() const { return m_hovering; }

protected:
    bool event(QEvent *event) override;
    // The plate under a chosen or hovered choice; clear otherwise.
    QColor plate() const;

private:
    bool m_chosen = false;
    bool m_hovering = false;
};
