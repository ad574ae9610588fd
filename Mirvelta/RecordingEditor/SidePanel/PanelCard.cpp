/*
 * Lays out a title row above the content and paints the rounded card behind both. The constructor
 * only composes child widgets, which the layout makes children of this card. The accessory and the
 * content may each be null; they are then left out of the layout, and their getters return null.
 */
#include "RecordingEditor/SidePanel/PanelCard.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "RecordingEditor/TimelineColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <utility>

namespace {

// The symbol on a pale accent tile.
class SymbolBadge : public QWidget {
public:
    explicit SymbolBadge(QString symbol) : m_symbol(std::move(symbol)) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ShotStyle::mint();
        fill.setAlphaF(0.13f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        // The icon is rendered for the screen's pixel ratio, so it is centred by its
        // device-independent size, not its pixel count. A 14 by 14 icon in the 26 by 26 tile
        // starts at (6, 6).
        const QImage icon = Symbols::image(m_symbol, 14, ShotStyle::mint(), devicePixelRatioF());
        const QSizeF size = icon.deviceIndependentSize();
        p.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
    }

private:
    QString m_symbol;
};

} // namespace

InspectorCard::InspectorCard(const QString &title, const QString &symbol, QWidget *accessory, QWidget *content,
                             QWidget *parent)
    : QWidget(parent), m_title(title), m_accessory(accessory), m_content(content)
{
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SymbolBadge(symbol));
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setFont(ShotStyle::font(14, QFont::DemiBold));
    row->addWidget(titleLabel);
    row->addStretch(1);
    // The stretch before it pushes the accessory to the trailing end of the row.
    if (accessory)
        row->addWidget(accessory);
    column->addLayout(row);
    if (content)
        column->addWidget(content);
}

void InspectorCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.75f);
    // Insetting by half a unit puts the centre of the 1-wide pen inside the widget, so the outline
    // isn't clipped at the edges.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(fill);
    p.setPen(QPen(TimelineColors::primary(this, 0.07), 1));
    p.drawRoundedRect(outline, 14, 14);
}
