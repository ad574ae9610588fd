/*
 * Keeps a centred row of filter chips in step with the model. A change in what is shown runs
 * rebuild(), which recreates the chips only when the app choices or the presence of starred
 * captures differ, and then fit(); a filter change or a resize runs fit() alone. fit() finds how
 * many app chips the width allows, hides the rest and marks the chosen one. Clicks go the other
 * way: they only set the model's filter, and filterChanged brings the row up to date.
 */
#include "HistoryBrowser/HistoryFilters.h"

#include "HistoryBrowser/HistoryChip.h"
#include "Localization/Localization.h"

namespace {

constexpr int spacing = 8;
constexpr int sideMargin = 24;

} // namespace

HistoryFilters::HistoryFilters(HistoryBrowserModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_model, &HistoryBrowserModel::shownChanged, this, &HistoryFilters::rebuild);
    connect(&m_model, &HistoryBrowserModel::filterChanged, this, &HistoryFilters::fit);
    rebuild();
}

QList<int> HistoryFilters::appCounts(int n)
{
    QList<int> counts;
    // For n = 3 this yields 3, 2, 0, because 4 exceeds n; for n = 4 the second 4 is dropped as a
    // duplicate.
    for (int k : {n, 4, 2, 0})
        if (k <= n && !counts.contains(k))
            counts << k;
    return counts;
}

QList<HistoryBrowserModel::AppChoice> HistoryFilters::rowApps(const QList<HistoryBrowserModel::AppChoice> &choices,
                                                              int k, const HistoryFilter &filter)
{
    QList<HistoryBrowserModel::AppChoice> apps = choices.mid(0, std::min<qsizetype>(k, choices.size()));
    if (filter.kind != HistoryFilter::app)
        return apps;
    const auto same = [&](const HistoryBrowserModel::AppChoice &c) { return c.key == filter.appKey; };
    // The filtered app is added after the first k, so the row for k = 2 can hold three app chips.
    if (std::none_of(apps.begin(), apps.end(), same))
        if (const auto it = std::find_if(choices.begin(), choices.end(), same); it != choices.end())
            apps << *it;
    return apps;
}

void HistoryFilters::rebuild()
{
    const bool starred = m_model.hasStarred();
    // m_all is null only until the first build, which therefore always goes through.
    if (m_all && m_choices == m_model.appChoices() && starred == m_hadStarred)
        return fit();
    m_choices = m_model.appChoices();
    m_hadStarred = starred;
    delete m_all;
    delete m_starred;
    m_starred = nullptr;
    qDeleteAll(m_apps);
    m_apps.clear();
    m_all = new HistoryChip({L("全部")}, this);
    connect(m_all, &HistoryChip::clicked, this, [this] { choose({}); });
    if (starred) {
        m_starred = new HistoryChip({L("收藏"), {}, true}, this);
        connect(m_starred, &HistoryChip::clicked, this, [this] { choose({HistoryFilter::starred}); });
    }
    for (const HistoryBrowserModel::AppChoice &choice : std::as_const(m_choices)) {
        auto *chip = new HistoryChip({choice.name, m_model.appIcon(choice.bundleID), false, choice.count}, this);
        connect(chip, &HistoryChip::clicked, this, [this, key = choice.key] { choose(HistoryFilter::forApp(key)); });
        m_apps << chip;
    }
    fit();
}

void HistoryFilters::choose(const HistoryFilter &filter)
{
    // A second click on the chosen starred or app chip goes back to all.
    m_model.setFilter(m_model.filter() == filter ? HistoryFilter{} : filter);
}

QList<HistoryChip *> HistoryFilters::shownChips() const
{
    QList<HistoryChip *> chips;
    for (HistoryChip *chip : findChildren<HistoryChip *>(Qt::FindDirectChildrenOnly))
        if (!chip->isHidden())
            chips << chip;
    std::sort(chips.begin(), chips.end(), [](HistoryChip *a, HistoryChip *b) { return a->x() < b->x(); });
    return chips;
}

QSize HistoryFilters::sizeHint() const { return {2 * sideMargin, 30}; }

void HistoryFilters::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void HistoryFilters::fit()
{
    if (!m_all)
        return;
    const bool absent = !m_starred && m_apps.isEmpty();
    setVisible(!absent);
    QList<HistoryChip *> fixedChips{m_all};
    if (m_starred)
        fixedChips << m_starred;
    const HistoryFilter filter = m_model.filter();
    QList<HistoryChip *> row;
    for (int k : appCounts(int(m_choices.size()))) {
        row = fixedChips;
        // m_apps runs parallel to m_choices, so the index of a choice finds its chip.
        for (const HistoryBrowserModel::AppChoice &app : rowApps(m_choices, k, filter))
            row << m_apps[m_choices.indexOf(app)];
        // Starting at minus one gap cancels the gap added after the last chip: widths 50 and 60
        // give -8 + 58 + 68 = 118.
        int width = -spacing;
        for (HistoryChip *chip : std::as_const(row))
            width += chip->sizeHint().width() + spacing;
        // If even k = 0 is too wide, the loop ends with that smallest row and it is used as it is.
        if (width <= this->width() - 2 * sideMargin)
            break;
    }
    int width = -spacing;
    for (HistoryChip *chip : std::as_const(row))
        width += chip->sizeHint().width() + spacing;
    // A row wider than the space between the margins starts at the left margin instead of being
    // centred.
    int x = std::max(sideMargin, (this->width() - width) / 2);
    for (HistoryChip *chip : findChildren<HistoryChip *>(Qt::FindDirectChildrenOnly))
        chip->setVisible(row.contains(chip));
    for (HistoryChip *chip : std::as_const(row)) {
        chip->setGeometry(x, 0, chip->sizeHint().width(), 30);
        x += chip->sizeHint().width() + spacing;
    }
    m_all->setSelected(filter.kind == HistoryFilter::all);
    if (m_starred)
        m_starred->setSelected(filter.kind == HistoryFilter::starred);
    for (qsizetype i = 0; i < m_apps.size(); ++i)
        m_apps[i]->setSelected(filter == HistoryFilter::forApp(m_choices[i].key));
}
