#pragma once

#include <QScrollArea>

class BackgroundCard;
class CursorCard;
class EditorTimelineModel;
class ExportCard;
class InspectorCard;
class LayoutCard;
class RecordingEditorModel;
class ZoomCard;

// The recording editor's right-hand column: the zoom, cursor, backdrop, canvas and export cards,
// scrolling, 340 wide. Every control reads the model and writes through it; the cards refresh in
// place after each change, so the scroll position and the keyboard focus stay where they were.
class InspectorColumn : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 340;

    InspectorColumn(RecordingEditorModel &model, EditorTimelineModel &timelineModel, QWidget *parent = nullptr);

    void refresh();

    QList<InspectorCard *> cards() const { return m_cards; }
    ZoomCard *zoomCard() const { return m_zoom; }
    CursorCard *cursorCard() const { return m_cursor; }
    BackgroundCard *backgroundCard() const { return m_background; }
    LayoutCard *layoutCard() const { return m_layout; }
    ExportCard *exportCard() const { return m_export; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecordingEditorModel &m_model;
    ZoomCard *m_zoom;
    CursorCard *m_cursor;
    BackgroundCard *m_background;
    LayoutCard *m_layout;
    ExportCard *m_export;
    QList<InspectorCard *> m_cards;
};
