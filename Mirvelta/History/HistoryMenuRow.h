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
    // The whole title, as the label shows it when it fits.
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The title label follows the row's width and cuts what does not fit with an ellipsis.
    void placeTitle();

    QLabel *m_thumbnail;
    QLabel *m_title;
    QString m_caption;
    QString m_titleText;
    std::function<void()> m_onCopy;
    std::function<void()> m_onPin;
    bool m_highlighted = false;
    bool m_pins = false;
};
