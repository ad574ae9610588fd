#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled rounded card of the recording editor's inspector: a symbol badge, the title, an optional
// accessory at the trailing end of the title row, and the card's content below.
class InspectorCard : public QWidget {
    Q_OBJECT
public:
    InspectorCard(const QString &title, const QString &symbol, QWidget *accessory, QWidget *content,
                  QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *accessory() const { return m_accessory; }
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QWidget *m_accessory;
    QWidget *m_content;
};
