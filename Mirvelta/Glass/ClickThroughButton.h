#pragma once

#include <QColor>
#include <QPushButton>

// A push button whose title dims to 40 % while it is disabled. Qt delivers the first click in an
// inactive window to the widget already, so nothing else is needed for a click-through.
class ClickThroughButton : public QPushButton {
    Q_OBJECT
public:
    explicit ClickThroughButton(QWidget *parent = nullptr);
    explicit ClickThroughButton(const QString &title, QWidget *parent = nullptr);

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    // The title's colour as drawn now.
    QColor shownTitleColor() const;
    // Rebuilds the title's look; call after changing the title's font size.
    void restyleTitle();

protected:
    void changeEvent(QEvent *event) override;

private:
    QColor m_titleColor = Qt::white;
};

// The bezel the platform gives glass buttons: on X11 the ordinary raised push button.
void glassBezel(QPushButton *button);
