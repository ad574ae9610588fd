#pragma once

#include "RecordingEditor/RecordingEditorModel.h"

#include <QAbstractButton>

// One backdrop in the swatch grid: its colour, its picture's cached thumbnail (a pale placeholder
// until that has loaded) or the no-backdrop sign, with a ring and a check mark while it is the
// look's backdrop.
class SwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double aspect = 1.45;

    SwatchButton(const RecordingEditorModel::Swatch &swatch, const RecordingEditorModel &model,
                 QWidget *parent = nullptr);

    const RecordingEditorModel::Swatch &swatch() const { return m_swatch; }
    // Whether the face shows a picture (not its placeholder).
    bool showsThumbnail() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    RecordingEditorModel::Swatch m_swatch;
    const RecordingEditorModel &m_model;
};
