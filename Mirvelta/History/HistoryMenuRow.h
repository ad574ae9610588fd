#pragma once

#include <functional>
#include <QImage>
#include <QWidget>

class QLabel;

// One recent capture in the status menu: its thumbnail and caption. A click closes the whole menu,
// then copies, or pins when Alt is held; the title follows Alt while the menu is open.
class HistoryMenuRow : public QWidget {
    Q_OBJECT
public:
    HistoryMenuRow(const QImage &thumbnail, QString caption, std::function<void()> onCopy, std::function<void()> onPin,
                   QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool pins() const { return m_pins; }
    void setPins(bool pins);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_thumbnail;
    QLabel *m_title;
    QString m_caption;
    std::function<void()> m_onCopy;
    std::function<void()> m_onPin;
    bool m_highlighted = false;
    bool m_pins = false;
};
