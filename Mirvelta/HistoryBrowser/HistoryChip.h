#pragma once

#include <optional>
#include <QAbstractButton>
#include <QIcon>

// One filter chip: an optional icon or star, a label cut at 140 points and an optional count at
// 55 % opacity, on a capsule that is near-white when selected. Never takes the focus.
class HistoryChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Content {
        QString label;
        QIcon icon;
        bool star = false;
        std::optional<int> count;
    };
    explicit HistoryChip(Content content, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownLabel() const;

    Content m_content;
    bool m_selected = false;
};
