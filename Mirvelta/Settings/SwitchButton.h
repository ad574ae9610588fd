#pragma once

#include <QAbstractButton>

// The small on/off switch of the settings rows. Its text is its accessible name and is not drawn:
// the row's title stands beside it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
