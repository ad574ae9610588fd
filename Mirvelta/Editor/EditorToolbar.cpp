/*
 * Builds the editor's command bar and keeps its buttons in step with what the host says. The
 * constructor turns groups of commands into buttons and files each one under its command; the
 * later methods look buttons up there and never rebuild the bar. Presses and hovering go out
 * through the two callbacks, while the active and enabled states change when the host calls back
 * in.
 */
#include "Editor/EditorToolbar.h"

#include "Editor/ToolbarButton.h"
#include "Editor/ToolbarParts.h"
#include "Localization/Localization.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>

EditorToolbar::EditorToolbar(const EditorKeyMap &keys, EditorCommand primary, QWidget *parent) : QWidget(parent)
{
    QList<QList<EditorCommand>> groups;
    QList<EditorCommand> tools;
    for (EditorTool tool : EditorTools::allCases)
        tools.append(commandOf(tool));
    groups.append(tools);
    groups.append(QList<EditorCommand>{EditorCommand::undo});
    groups.append(QList<EditorCommand>{EditorCommand::pin, EditorCommand::ocr, EditorCommand::scroll});
    groups.append(QList<EditorCommand>{EditorCommand::deviceFrame, EditorCommand::background});
    // The last group puts the primary command at the end and the other of the two outputs before
    // it: saveFile as primary gives cancel, saveAs, copy, saveFile; copy as primary gives cancel,
    // saveAs, saveFile, copy.
    groups.append(QList<EditorCommand>{
        EditorCommand::cancel, EditorCommand::saveAs,
        primary == EditorCommand::saveFile ? EditorCommand::copy : EditorCommand::saveFile, primary});

    auto *row = new QWidget;
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            QWidget *separator = ToolbarParts::separator(row);
            stack->addWidget(separator, 0, Qt::AlignVCenter);
            // The separator is kept with the group to its right, so setOffered can hide the two
            // together. The tools come first and have no separator.
            m_groups.append({separator, groups[g]});
        }
        for (EditorCommand command : groups[g]) {
            const auto role = command == primary                 ? ToolbarButton::Role::primary
                              : command == EditorCommand::cancel ? ToolbarButton::Role::destructive
                                                                 : ToolbarButton::Role::plain;
            auto *button = new ToolbarButton(command.symbol(), command.title(), role, row);
            QStringList labels;
            // A key from the key map wins over the command's fixed shortcut. Ctrl+C is added for
            // copy in either case, so copy can show two keys.
            if (const auto bound = keys.find(command); bound != keys.end())
                labels << bound->display();
            else if (const auto fixed = command.fixedShortcut())
                labels << *fixed;
            if (command == EditorCommand::copy)
                labels << QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText);
            if (!labels.isEmpty())
                button->setAccessibleDescription(labels.join(QStringLiteral(" / ")));
            m_hints.insert(command, ToolbarHint{command.title(), labels});
            QPointer<EditorToolbar> self(this);
            QPointer<ToolbarButton> weakButton(button);
            // The hint is looked up when the pointer arrives, not captured here, so a later
            // relabel shows at the next hover. The weak pointers turn the call into a no-op once
            // the bar or the button is gone.
            button->onHover = [self, weakButton, command](bool inside) {
                if (!self || !weakButton || !self->onHover)
                    return;
                // The button sits in nested widgets, so its own geometry would be relative to the
                // row; mapTo gives toolbar coordinates.
                const QRect r(weakButton->mapTo(self, QPoint(0, 0)), weakButton->size());
                self->onHover(inside ? std::optional(self->m_hints.value(command)) : std::nullopt, r);
            };
            button->setObjectName(command.rawValue());
            connect(button, &QAbstractButton::clicked, this, [this, command] { pressed(command); });
            if (command == primary)
                stack->addSpacing(3); // 6 points between the last two buttons
            stack->addWidget(button, 0, Qt::AlignVCenter);
            m_buttons.insert(command, button);
            m_order.append(command);
        }
    }
    // A height of 42 gives the capsule a corner radius of 21, which makes its ends half circles.
    ToolbarParts::glassCapsule(this, row, QMargins(7, 5, 5, 5), 42);
    setAccessibleName(L("截图编辑工具"));
    setCursor(Qt::ArrowCursor);
}

void EditorToolbar::pressed(EditorCommand command)
{
    // The hint is withdrawn before the command runs, so it does not stay up over whatever the
    // command opens.
    if (onHover)
        onHover(std::nullopt, QRect());
    if (onCommand)
        onCommand(command);
}

void EditorToolbar::updateState(std::optional<EditorTool> tool, bool canUndo, bool ready)
{
    // An empty `tool` compares unequal to every case, which leaves no tool active.
    for (EditorTool t : EditorTools::allCases)
        m_buttons.value(commandOf(t))->setActive(tool == t);
    m_buttons.value(EditorCommand::undo)->setEnabled(canUndo);
    // These lookups are not checked for null: they rely on the constructor having made the
    // buttons, and on `primary` being saveFile or copy, which puts both on the bar.
    for (EditorCommand c :
         {EditorCommand::pin, EditorCommand::ocr, EditorCommand::saveAs, EditorCommand::saveFile, EditorCommand::copy})
        m_buttons.value(c)->setEnabled(ready);
}

void EditorToolbar::updateLooks(bool frame, bool background)
{
    m_buttons.value(EditorCommand::deviceFrame)->setActive(frame);
    m_buttons.value(EditorCommand::background)->setActive(background);
}

void EditorToolbar::setOffered(EditorCommand command, bool offered)
{
    if (ToolbarButton *b = m_buttons.value(command))
        b->setVisible(offered);
    // A group with no button left loses its separator too.
    for (const auto &[separator, commands] : std::as_const(m_groups)) {
        // isHidden tells whether the button itself was hidden. isVisible would be false for all of
        // them while the bar is not on screen, and would take every separator away.
        const bool any = std::any_of(commands.begin(), commands.end(),
                                     [this](EditorCommand c) { return !m_buttons.value(c)->isHidden(); });
        separator->setVisible(any);
    }
    ToolbarParts::fitToShownControls(this);
}

void EditorToolbar::relabel(EditorCommand command, const QString &symbol, const ToolbarHint &hint)
{
    ToolbarButton *b = m_buttons.value(command);
    if (!b)
        return;
    b->setSymbol(symbol);
    b->setAccessibleName(hint.title);
    b->setAccessibleDescription(hint.keys.join(QStringLiteral(" / ")));
    // Read by hint() and by the next hover; a hint already showing is not sent again.
    m_hints.insert(command, hint);
}

void EditorToolbar::mousePressEvent(QMouseEvent *event)
{
    // A click between the buttons never reaches the canvas beneath.
    event->accept();
}
