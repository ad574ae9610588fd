/*
 * Builds the canvas controls and keeps them in step with the model's look. Each control writes one
 * field through a lookWriter, which copies the current look, changes that field and sets the whole
 * look back. Values return by refresh(), which reads the look once and hands each control its
 * part. The same call decides from hasBackground() whether the card can be used at all.
 */
#include "RecordingEditor/SidePanel/LayoutCard.h"

#include "Localization/Localization.h"
#include "RecordingEditor/SidePanel/PanelSlider.h"
#include "RecordingEditor/SidePanel/PanelTexts.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SegmentedChips.h"
#include "Settings/SwitchButton.h"

#include <QLabel>
#include <QVBoxLayout>

LayoutCard::LayoutCard(RecordingEditorModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // A default-constructed look supplies the reset values of both sliders, so they follow the
    // look's own defaults instead of repeating numbers here.
    const RecordingLook defaults;
    // Created without a parent and left out of this layout: the card that shows it in its title
    // row adopts it.
    m_accessory = InspectorViews::symbolText(QStringLiteral("info"), L("需先选择背景"), 11.5);
    m_accessory->setToolTip(L("选择背景后可调整比例、边距、圆角和阴影"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *ratio = new QVBoxLayout;
    ratio->setSpacing(7);
    ratio->addWidget(InspectorViews::text(L("画面比例"), 12.5, QFont::Medium));
    QStringList labels;
    for (const CanvasRatio r : CanvasRatio::allCases())
        labels << (r == CanvasRatio::automatic ? L("自动") : r.title());
    m_ratio = SegmentedChips::over(
        L("画面比例"), CanvasRatio::allCases(), labels,
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, CanvasRatio r) { look.ratio = r; }));
    ratio->addWidget(m_ratio);
    column->addLayout(ratio);
    m_padding = new InspectorSlider(
        {L("边距"), RecordingLook::paddingRange, 0.01, defaults.padding, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.padding = v; }));
    column->addWidget(m_padding);
    m_corner = new InspectorSlider(
        {L("圆角"), RecordingLook::cornerRange, 0.005, defaults.cornerRadius, {}},
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, double v) { look.cornerRadius = v; }));
    column->addWidget(m_corner);
    column->addWidget(InspectorViews::switchRow(L("阴影"), &m_shadow));
    connect(m_shadow, &SwitchButton::clicked, this,
            InspectorViews::lookWriter(m_model, [](RecordingLook &look, bool on) { look.shadow = on; }));
    refresh();
}

void LayoutCard::refresh()
{
    const RecordingLook look = m_model.look();
    m_ratio->display(CanvasRatio::allCases(), look.ratio);
    m_padding->display(look.padding, InspectorTexts::percent(look.padding));
    m_corner->display(look.cornerRadius, InspectorTexts::corner(look.cornerRadius));
    m_shadow->setChecked(look.shadow);
    const bool backdrop = m_model.hasBackground();
    m_accessory->setVisible(!backdrop);
    // The accessory sits outside this widget once it is in the title row, so dimming the group
    // leaves the explanation readable.
    InspectorViews::setUsable(this, backdrop, 0.4);
}
