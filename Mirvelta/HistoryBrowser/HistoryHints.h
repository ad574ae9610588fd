#pragma once

#include "HistoryBrowser/HistoryFilter.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class HistoryBrowserModel;

// The bar of key hints under the captures. It shows the first of three variants that fits its
// width: full, then without pin, star and delete, then also without the preview and the grid's
// double-click note. It never wraps or stretches.
class HistoryHints : public QWidget {
    Q_OBJECT
public:
    struct Hint {
        QStringList keys;
        QString label;
        QString note;
    };
    enum class Variant { full, compact, essential };

    explicit HistoryHints(HistoryBrowserModel &model, QWidget *parent = nullptr);

    static QList<QList<Hint>> groups(HistoryLayout layout, Variant variant);
    // The variant shown at `width`: the first whose bar fits, else the last.
    Variant variantFor(double width) const;
    Variant shownVariant() const { return variantFor(width()); }
    double barWidth(Variant variant) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double hintWidth(const Hint &hint) const;

    HistoryBrowserModel &m_model;
};
