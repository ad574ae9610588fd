#pragma once

#include <memory>
#include <QWidget>

class HistoryBrowserModel;
class QLineEdit;
class QToolButton;

// The browser's search box, bound to the model's query: a translucent capsule with a magnifier, the
// text and, while there is a query, a button that empties it. It holds the keyboard focus for the
// whole opening, so everything the browser's key handling passes on is typed here.
class HistorySearchField : public QWidget {
    Q_OBJECT
public:
    explicit HistorySearchField(HistoryBrowserModel &model, QWidget *parent = nullptr);

    QLineEdit *editor() const { return m_editor; }
    // An input method is composing (a pinyin syllable not yet chosen, for example).
    bool isComposing() const { return m_composing; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 46;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HistoryBrowserModel &m_model;
    QLineEdit *m_editor;
    QToolButton *m_clear;
    bool m_composing = false;
};
