#pragma once

#include "Annotation/EditorTool.h"
#include "Editor/ToolTip.h"
#include "Shortcuts/EditorCommand.h"

#include <functional>
#include <optional>
#include <QMap>
#include <QWidget>

class ToolbarButton;

// The editor's command bar: the nine tools, undo, the other outputs, the two look switches and
// cancel, save as, copy and save, the primary one last. It reports presses and hovered buttons;
// its host tells it what to show.
class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    // `primary` is saveFile or copy.
    EditorToolbar(const EditorKeyMap &keys, EditorCommand primary, QWidget *parent = nullptr);

    std::function<void(EditorCommand)> onCommand;
    // A hint and the button's rectangle (toolbar coordinates) when the pointer enters a button;
    // no hint when it leaves.
    std::function<void(std::optional<ToolbarHint>, QRect)> onHover;

    void updateState(std::optional<EditorTool> tool, bool canUndo, bool ready);
    void updateLooks(bool frame, bool background);
    // Takes the buttons of commands this app cannot carry out off the bar.
    void setOffered(EditorCommand command, bool offered);
    // Shows `command` under another symbol, title and keys (a host that gives it its own meaning).
    void relabel(EditorCommand command, const QString &symbol, const ToolbarHint &hint);

    ToolbarButton *button(EditorCommand command) const { return m_buttons.value(command); }
    // The commands on the bar, left to right.
    QList<EditorCommand> commands() const { return m_order; }
    ToolbarHint hint(EditorCommand command) const { return m_hints.value(command); }

    static EditorCommand commandOf(EditorTool tool) { return EditorCommand::Value(int(tool)); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void pressed(EditorCommand command);

    QMap<EditorCommand, ToolbarButton *> m_buttons;
    QMap<EditorCommand, ToolbarHint> m_hints;
    QList<EditorCommand> m_order;
    // Every group after the first, with the separator before it.
    QList<std::pair<QWidget *, QList<EditorCommand>>> m_groups;
};
