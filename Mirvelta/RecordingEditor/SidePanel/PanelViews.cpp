/*
 * Builds the small labelled rows of the inspector cards in one style; text() makes the label the
 * other rows use. The widgets are returned without a parent, so the caller has to place them in a
 * layout or otherwise own them. Dimming is kept in a graphics effect on the group itself:
 * setUsable() installs or removes it and opacity() reads it back.
 */
#include "RecordingEditor/SidePanel/PanelViews.h"

#include "Common/ShotStyle.h"
#include "Settings/SettingsViews.h"
#include "Settings/SwitchButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace InspectorViews {

QLabel *text(const QString &string, double size, QFont::Weight weight, bool secondary, bool digits)
{
    auto *label = new QLabel(string);
    // Shows markup characters as written instead of letting the label detect rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShotStyle::font(size, weight, digits));
    if (secondary)
        SettingsViews::setTextColor(label, SettingsViews::secondary(label));
    return label;
}

QWidget *symbolText(const QString &symbol, const QString &string, double size, bool wraps)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(5);
    // The sizes are truncated to whole numbers: a text size of 11.5 gives 12 and 14. A wrapping
    // text has its symbol aligned with the top instead of the middle.
    h->addWidget(SettingsViews::symbol(symbol, int(size + 1), int(size + 3)), 0,
                 wraps ? Qt::AlignTop : Qt::AlignVCenter);
    QLabel *label = text(string, size, QFont::Normal, true);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(wraps);
    if (!wraps)
        label->setMinimumWidth(1); // clipped rather than widening the column
    h->addWidget(label, 1);
    row->setAccessibleName(string);
    return row;
}

QWidget *switchRow(const QString &title, SwitchButton **toggle)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QLabel *label = text(title, 12.5, QFont::Medium);
    label->setWordWrap(true);
    h->addWidget(label, 1);
    *toggle = new SwitchButton(title);
    h->addWidget(*toggle);
    return row;
}

void setUsable(QWidget *group, bool usable, double dimmedOpacity)
{
    group->setEnabled(usable);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(group->graphicsEffect());
    if (usable) {
        // Setting null makes the group delete the installed effect, so a usable group is painted
        // directly and not through an effect at full opacity.
        if (effect)
            group->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        // The group takes ownership of the effect; later calls find it again and only change its
        // opacity.
        effect = new QGraphicsOpacityEffect;
        group->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmedOpacity);
}

double opacity(const QWidget *group)
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(group->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace InspectorViews
