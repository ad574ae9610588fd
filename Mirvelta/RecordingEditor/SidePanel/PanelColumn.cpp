/*
 * Creates the five inspector cards, stacks them in a scroll area and refreshes them whenever the
 * model reports a change. A control writes to the model, the model's signal reaches refresh(), and
 * each card reads its values anew. The widgets are built once and only updated afterwards.
 */
#include "RecordingEditor/SidePanel/PanelColumn.h"

#include "Localization/Localization.h"
#include "RecordingEditor/EditorTimelineModel.h"
#include "RecordingEditor/SidePanel/BackgroundCard.h"
#include "RecordingEditor/SidePanel/CursorCard.h"
#include "RecordingEditor/SidePanel/ExportCard.h"
#include "RecordingEditor/SidePanel/PanelCard.h"
#include "RecordingEditor/SidePanel/LayoutCard.h"
#include "RecordingEditor/SidePanel/ZoomCard.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/TimelineColors.h"

#include <QPainter>
#include <QVBoxLayout>

InspectorColumn::InspectorColumn(RecordingEditorModel &model, EditorTimelineModel &timelineModel, QWidget *parent)
    : QScrollArea(parent), m_model(model)
{
    setFixedWidth(fixedWidth);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 40, 16, 18);
    stack->setSpacing(12);
    m_zoom = new ZoomCard(model, timelineModel);
    m_cursor = new CursorCard(model);
    m_background = new BackgroundCard(model, timelineModel);
    m_layout = new LayoutCard(model);
    m_export = new ExportCard(model, timelineModel);
    // Each InspectorCard adopts the content widget passed to it. The canvas card also takes its
    // accessory from m_layout, so the contents must exist before this list is built.
    m_cards = {new InspectorCard(L("缩放"), QStringLiteral("zoom-in"), nullptr, m_zoom),
               new InspectorCard(L("光标"), QStringLiteral("mouse-pointer"), nullptr, m_cursor),
               new InspectorCard(L("背景"), QStringLiteral("image"), nullptr, m_background),
               new InspectorCard(L("画面"), QStringLiteral("ratio"), m_layout->accessory(), m_layout),
               new InspectorCard(L("导出"), QStringLiteral("share"), nullptr, m_export)};
    for (InspectorCard *card : std::as_const(m_cards))
        stack->addWidget(card);
    // Takes up the spare height, so the cards stay packed at the top when the column is taller
    // than they are.
    stack->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);

    using M = RecordingEditorModel;
    // The loop deduces one type for the whole list, so a signal added here must have the same
    // signature as the others. A model change whose signal isn't listed doesn't refresh the column
    // by itself.
    for (auto signal : {&M::lookChanged, &M::segmentsChanged, &M::editsChanged, &M::selectedSegmentChanged,
                        &M::exportProgressChanged, &M::exportedFileChanged, &M::thumbnailsChanged,
                        &M::userBackgroundsChanged, &M::wallpapersChanged, &M::backgroundTabChanged})
        connect(&model, signal, this, &InspectorColumn::refresh);
}

void InspectorColumn::refresh()
{
    // Once the model is closed the cards keep their last state instead of reading from it.
    if (m_model.isClosed())
        return;
    m_zoom->refresh();
    m_cursor->refresh();
    m_background->refresh();
    m_layout->refresh();
    m_export->refresh();
}

void InspectorColumn::paintEvent(QPaintEvent *event)
{
    {
        // A scroll area receives its viewport's paint events here, so the painter must open on the
        // viewport. The inner scope ends it before the base class runs.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), TimelineColors::primary(this, 0.025));
    }
    QScrollArea::paintEvent(event);
}
