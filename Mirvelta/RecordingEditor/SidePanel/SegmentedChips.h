#pragma once

#include <optional>
#include <QAbstractButton>
#include <QList>
#include <QWidget>

// A row of chips for one choice among a few; the card tells it which option the model holds and
// hears which one was pressed (also when it already was the choice). Nothing is selected while the
// model's choice is none of the options.
class SegmentedChips : public QWidget {
    Q_OBJECT
public:
    SegmentedChips(const QString &title, const QStringList &labels, QWidget *parent = nullptr);

    void setSelected(std::optional<int> index);
    std::optional<int> selected() const { return m_selected; }
    QList<QAbstractButton *> chips() const { return m_chips; }

    // Chips for `options`; pressing one hands its option to `write`.
    template <typename T, typename Write>
    static SegmentedChips *over(const QString &title, const QList<T> &options, const QStringList &labels, Write write)
    {
        auto *chips = new SegmentedChips(title, labels);
        QObject::connect(chips, &SegmentedChips::chosen, chips,
                         [options, write](int index) { write(options.at(index)); });
        return chips;
    }
    template <typename T> void display(const QList<T> &options, const T &selection)
    {
        const qsizetype index = options.indexOf(selection);
        setSelected(index < 0 ? std::nullopt : std::optional<int>(int(index)));
    }

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QAbstractButton *> m_chips;
    std::optional<int> m_selected;
};
