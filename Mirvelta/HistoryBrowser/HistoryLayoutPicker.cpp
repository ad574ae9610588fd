/*
 * Switches the model between two layouts and shows which one is active. A click only asks the
 * model to change; the model's layoutChanged signal then restyles both buttons. Changes made
 * elsewhere, such as by a key, therefore show up the same way. The buttons keep no checked state
 * of their own.
 */
#include "HistoryBrowser/HistoryLayoutPicker.h"

#include "Common/Symbols.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "HistoryBrowser/HistorySearchField.h"
#include "Localization/Localization.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton *makeOption(QWidget *parent, const QString &title, const QString &tooltip)
{
    auto *button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(title);
    button->setToolTip(tooltip + QStringLiteral(" (tab)"));
    button->setAccessibleName(title);
    button->setIconSize(QSize(13, 13));
    // Vertical expansion makes the buttons fill the row between its 4 px margins.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

HistoryLayoutPicker::HistoryLayoutPicker(HistoryBrowserModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_carousel(makeOption(this, L("轮播"), L("切换到轮播")))
    , m_grid(makeOption(this, L("平铺"), L("切换到平铺")))
{
    m_carousel->setObjectName(QStringLiteral("carouselOption"));
    m_grid->setObjectName(QStringLiteral("gridOption"));
    setFixedHeight(HistorySearchField::height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    row->addWidget(m_carousel);
    row->addWidget(m_grid);
    connect(m_carousel, &QToolButton::clicked, this, [this] { m_model.setLayout(HistoryLayout::carousel); });
    connect(m_grid, &QToolButton::clicked, this, [this] { m_model.setLayout(HistoryLayout::grid); });
    connect(&m_model, &HistoryBrowserModel::layoutChanged, this, &HistoryLayoutPicker::restyle);
    // No signal has arrived yet at this point, so the first look is set by hand.
    restyle();
}

// Any layout other than the grid maps to the carousel button.
QToolButton *HistoryLayoutPicker::option(HistoryLayout layout) const
{
    return layout == HistoryLayout::grid ? m_grid : m_carousel;
}

void HistoryLayoutPicker::restyle()
{
    const auto style = [this](QToolButton *button, HistoryLayout layout, const QString &symbol) {
        const bool selected = m_model.layout() == layout;
        const QColor ink = selected ? QColor(Qt::black) : QColor(255, 255, 255, 217);
        // Ink and pixel ratio are baked into the icon, so it has to be made anew whenever the
        // selection changes.
        button->setIcon(QPixmap::fromImage(Symbols::image(symbol, 13, ink, devicePixelRatioF())));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 19px; padding: 0 15px;"
                                             " font-size: 14px; font-weight: 600; color: %1; background: %2; }")
                                  .arg(ink.name(QColor::HexArgb), selected ? QStringLiteral("rgba(255,255,255,235)")
                                                                           : QStringLiteral("transparent")));
    };
    style(m_carousel, HistoryLayout::carousel, QStringLiteral("columns-2"));
    style(m_grid, HistoryLayout::grid, QStringLiteral("grid-3x3"));
}

void HistoryLayoutPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted on the parent, so the capsule lies beneath both buttons, and an unselected,
    // transparent one lets it show through.
    HistoryPaint::capsule(painter, rect());
}
