#pragma once

#include "RecordingEditor/RecordingEditorModel.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class SwitchButton;

// The small pieces the inspector's cards share: texts at a size, a symbol beside a text, the switch
// row and the dimmed disabled group.
namespace InspectorViews {

QLabel *text(const QString &text, double size, QFont::Weight weight, bool secondary = false, bool digits = false);
// A symbol of the icon set before a text, both in the secondary colour; `wraps` lets the text take
// several lines.
QWidget *symbolText(const QString &symbol, const QString &text, double size, bool wraps = false);
// The title, a spacer and a small switch whose accessible name is the title.
QWidget *switchRow(const QString &title, SwitchButton **toggle);
// Enables the group, or disables it and draws it at `dimmedOpacity`.
void setUsable(QWidget *group, bool usable, double dimmedOpacity);
// The opacity the group is drawn at.
double opacity(const QWidget *group);

// A writer of one field of the model's look, for a control's value.
template <typename Change> auto lookWriter(RecordingEditorModel &model, Change change)
{
    return [&model, change](auto value) {
        RecordingLook look = model.look();
        change(look, value);
        model.setLook(look);
    };
}

} // namespace InspectorViews
