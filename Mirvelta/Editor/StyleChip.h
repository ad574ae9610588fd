#pragma once

#include "Editor/ChoiceButton.h"

// A text chip of the properties bar (a cover style); drawn filled when chosen.
class StyleChip : public ChoiceButton {
    Q_OBJECT
public:
    explicit StyleChip(const QString &label, QWidget *parent = nullptr);

    void setChosen(bool on) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};
