#pragma once

#include <QLabel>

// One line that shrinks its font, down to `minimumScale` of its size, before its end is cut off
// with an ellipsis.
class ShrinkingLabel : public QLabel {
    Q_OBJECT
public:
    ShrinkingLabel(const QString &text, const QFont &font, double minimumScale = 0.8, QWidget *parent = nullptr);

    QString fullText() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString m_text;
    QFont m_font;
    double m_minimumScale;
};
