#pragma once

#include <QColor>
#include <QWidget>

// One line of text, cut at its end with an ellipsis when it gets less room than it wants.
class ElidedText : public QWidget {
public:
    explicit ElidedText(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    // What shows now: the text, or its beginning and an ellipsis.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color = Qt::white;
};
