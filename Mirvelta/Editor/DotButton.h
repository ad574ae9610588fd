#pragma once

#include "Editor/ChoiceButton.h"

#include <QColor>
#include <variant>

// A round choice of the properties bar: a colour, or a size shown as a dot of that diameter.
class DotButton : public ChoiceButton {
    Q_OBJECT
public:
    struct Size {
        double diameter;
    };
    using Content = std::variant<QColor, Size>;

    DotButton(Content content, const QString &label, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
};
