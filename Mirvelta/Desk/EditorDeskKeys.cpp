// The desk's toolbar, its one command dispatch and its keys.
#include "Desk/EditorDesk.h"

#include "Common/Symbols.h"
#include "Desk/DeskView.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorKeys.h"
#include "Editor/EditorProperties.h"
#include "Localization/Localization.h"
#include "Shortcuts/KeyPress.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// The tool group, in the order it shows; the select entry comes first.
constexpr EditorTool toolOrder[] = {EditorTool::arrow,     EditorTool::pencil, EditorTool::text,
                                    EditorTool::rectangle, EditorTool::line,   EditorTool::ellipse,
                                    EditorTool::mosaic,    EditorTool::step,   EditorTool::highlight};

// The tool commands must stay numbered up to and including highlight, with the same values as
// EditorTool, because perform, buildToolbar and refresh cast between the two enums through int. A
// command numbered below highlight is treated as a tool.
bool isTool(EditorCommand command) { return int(command) <= int(EditorCommand::highlight); }

} // namespace

// Files the new action under the command's number, which is how action() and refresh find it
// later. The caller connects it, since tools, look switches and plain commands react to a press
// differently.
QAction *EditorDesk::addCommand(EditorCommand command, const QString &symbol, bool checkable)
{
    QAction *a = m_toolbar->addAction(Symbols::icon(symbol), command.title());
    // The tip reads m_keys at this moment, so the key map has to be in place before the toolbar is
    // built.
    a->setToolTip(tip(command));
    a->setCheckable(checkable);
    m_actions.insert(int(command), a);
    return a;
}

// The two read-out labels must exist before this runs, and it must run before refresh, which uses
// the actions without a null test. The order of the calls is the order on screen.
void EditorDesk::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("MirveltaEditorDesk"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    for (EditorCommand c : {EditorCommand::copyCommand, EditorCommand::saveFile, EditorCommand::pin}) {
        QAction *a = addCommand(c, c.symbol(), false);
        connect(a, &QAction::triggered, this, [this, c] { perform(c); });
    }
    m_toolbar->addSeparator();
    m_tools = new QActionGroup(this);
    // Checking one tool unchecks the previous one, so refresh just has to check the current entry.
    m_tools->setExclusive(true);
    m_selectAction = m_toolbar->addAction(Symbols::icon(QStringLiteral("mouse-pointer")), L("选择"));
    m_selectAction->setToolTip(L("选择（Esc）"));
    m_selectAction->setCheckable(true);
    m_tools->addAction(m_selectAction);
    // Listens to triggered, not toggled: setChecked in refresh does not emit triggered, so syncing
    // the buttons cannot start another tool change.
    connect(m_selectAction, &QAction::triggered, this, [this] { toolPressed(std::nullopt); });
    for (EditorTool tool : toolOrder) {
        const EditorCommand c = EditorCommand::Value(int(tool));
        QAction *a = addCommand(c, c.symbol(), true);
        m_tools->addAction(a);
        // Clicks go to toolPressed because perform toggles. A click on the active tool would
        // otherwise switch it off.
        connect(a, &QAction::triggered, this, [this, tool] { toolPressed(tool); });
    }
    m_toolbar->addSeparator();
    QAction *undo = addCommand(EditorCommand::undo, EditorCommand(EditorCommand::undo).symbol(), false);
    connect(undo, &QAction::triggered, this, [this] { perform(EditorCommand::undo); });
    QAction *ocr = addCommand(EditorCommand::ocr, EditorCommand(EditorCommand::ocr).symbol(), false);
    connect(ocr, &QAction::triggered, this, [this] { perform(EditorCommand::ocr); });
    m_toolbar->addSeparator();
    // These two stay out of the exclusive group, so frame and background can be on together.
    for (EditorCommand c : {EditorCommand::deviceFrame, EditorCommand::background}) {
        QAction *a = addCommand(c, c.symbol(), true);
        connect(a, &QAction::triggered, this, [this] { lookPressed(); });
    }
    // A stitched picture never gets a device frame.
    action(EditorCommand::deviceFrame)->setEnabled(!m_isLong);

    // The stretching spacer takes the free width and pushes the read-out to the far end.
    auto *spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    auto *info = new QWidget(m_toolbar);
    info->setAccessibleName(L("尺寸"));
    auto *stack = new QVBoxLayout(info);
    stack->setContentsMargins(0, 0, 6, 0);
    stack->setSpacing(0);
    stack->addWidget(m_sizeLabel, 0, Qt::AlignRight);
    stack->addWidget(m_zoomLabel, 0, Qt::AlignRight);
    // Room for the widest read-out up front: the toolbar does not widen an item as its text grows.
    m_zoomLabel->setMinimumWidth(
        m_zoomLabel->fontMetrics().horizontalAdvance(DeskViewport::zoomText(DeskViewport::maximumMagnification)));
    info->setMinimumWidth(84);
    m_toolbar->addWidget(info);
}

// Gives null for a command that was not registered through addCommand.
QAction *EditorDesk::action(EditorCommand command) const { return m_actions.value(int(command)); }

// A title T with the keys A and B becomes T（A / B）; without a shortcut it stays T.
QString EditorDesk::tip(EditorCommand command) const
{
    QString title = command.title();
    QStringList shortcut;
    // The user's key for copying is stored under copy, while the button is copyCommand. Both lead
    // to the same output, so the tip lists the bound key first and the fixed one after it.
    if (command == EditorCommand::copyCommand) {
        if (auto bound = m_keys.find(EditorCommand::copy); bound != m_keys.end())
            shortcut << bound->display();
        shortcut << *command.fixedShortcut();
    } else if (auto bound = m_keys.find(command); bound != m_keys.end()) {
        // A bound key takes the place of the fixed shortcut, which shows only when the map has no
        // entry for the command.
        shortcut << bound->display();
    } else if (const std::optional<QString> fixed = command.fixedShortcut()) {
        shortcut << *fixed;
    }
    if (shortcut.isEmpty())
        return title;
    return title + L("（%@）", shortcut.join(QStringLiteral(" / ")));
}

void EditorDesk::toolPressed(std::optional<EditorTool> tool)
{
    if (m_closed)
        return;
    // Typing is ended while the old tool is still set, then the keyboard goes back to the canvas.
    m_canvas->endTextEditing(true);
    m_canvas->setTool(tool);
    m_canvas->setFocus(Qt::OtherFocusReason);
    refresh();
}

// Serves both look buttons. Qt has already flipped the pressed one, so the button that differs
// from the style is the one to toggle: with frameOn false and the frame button checked,
// deviceFrame is sent and a matching background is left alone.
void EditorDesk::lookPressed()
{
    const BeautifyStyle current = style();
    if (action(EditorCommand::deviceFrame)->isChecked() != current.frameOn && onToggleLook)
        onToggleLook(EditorCommand::deviceFrame);
    if (action(EditorCommand::background)->isChecked() != current.backgroundOn && onToggleLook)
        onToggleLook(EditorCommand::background);
    // The style has the last word: if no hook took the change, the button springs back.
    refresh();
}

void EditorDesk::perform(EditorCommand command)
{
    if (m_closed)
        return;
    if (isTool(command)) {
        const auto tool = EditorTool(int(command));
        m_canvas->endTextEditing(true);
        // Asking for the active tool again returns to selection, so one key switches a tool on and
        // off.
        m_canvas->setTool(m_canvas->tool() == tool ? std::nullopt : std::optional(tool));
        m_canvas->setFocus(Qt::OtherFocusReason);
        refresh();
        return;
    }
    switch (command) {
    case EditorCommand::pin: send(EditorOutput::pin); break;
    case EditorCommand::undo: m_canvas->undo(); break;
    case EditorCommand::ocr: send(EditorOutput::ocr); break;
    case EditorCommand::deviceFrame:
        // A shortcut gets here without passing the disabled button, so the rule for stitched
        // pictures is tested again.
        if (!m_isLong && onToggleLook)
            onToggleLook(command);
        break;
    case EditorCommand::background:
        if (onToggleLook)
            onToggleLook(command);
        break;
    // Closing passes through closeEvent. If the desk is marked closed by then, the refresh below
    // returns at once.
    case EditorCommand::cancel: close(); break;
    case EditorCommand::saveFile: send(EditorOutput::saveFile); break;
    case EditorCommand::copy:
    case EditorCommand::copyCommand: send(EditorOutput::copy); break;
    case EditorCommand::saveAs: send(EditorOutput::saveAs); break;
    default: break;
    }
    refresh();
}

// Copies state one way, from the canvas and the style into the toolbar and properties. Call it
// after either has changed.
void EditorDesk::refresh()
{
    if (m_closed)
        return;
    const std::optional<EditorTool> tool = m_canvas->tool();
    if (!tool)
        m_selectAction->setChecked(true);
    else
        action(EditorCommand::Value(int(*tool)))->setChecked(true);
    const BeautifyStyle s = style();
    action(EditorCommand::deviceFrame)->setChecked(s.frameOn);
    action(EditorCommand::background)->setChecked(s.backgroundOn);
    action(EditorCommand::undo)->setEnabled(m_canvas->canUndo());
    m_properties->showChoicesOf(*m_canvas);
    layoutProperties();
}

// --- keys ---------------------------------------------------------------------------------------

EditorDesk::KeyAction EditorDesk::keyAction(const QKeyEvent &event) const
{
    const KeyPress press = KeyPress::fromEvent(event);
    const Qt::KeyboardModifiers mods = press.modifiers;
    const auto run = [](EditorCommand c) { return KeyAction{KeyAction::perform, c}; };
    const KeyAction consume{KeyAction::consume, std::nullopt};

    // Zoom works while typing too.
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (event.key()) {
        // Shift changes the key that Qt reports, so each step lists both forms: on a US layout
        // Ctrl+Shift+0 arrives as a right parenthesis.
        case Qt::Key_Equal:
        case Qt::Key_Plus: return KeyAction{KeyAction::zoom, std::nullopt, DeskViewport::Zoom::in};
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return KeyAction{KeyAction::zoom, std::nullopt, DeskViewport::Zoom::out};
        case Qt::Key_0:
        case Qt::Key_ParenRight: return KeyAction{KeyAction::zoom, std::nullopt, DeskViewport::Zoom::actual};
        case Qt::Key_9:
        case Qt::Key_ParenLeft: return KeyAction{KeyAction::fit, std::nullopt};
        default: break;
        }
    }
    // The shared rules go before Escape and the key map, so they can claim a key first. Their
    // kinds are cast by number and must line up with KeyAction::Kind.
    if (const std::optional<EditorKeyAction> shared = EditorKeys::shared(press, *m_canvas))
        return KeyAction{KeyAction::Kind(shared->kind), shared->command};
    // Escape works in two stages: the first press leaves the tool, and with no tool set the next
    // one cancels, which closes the desk.
    if (event.key() == Qt::Key_Escape || press.keysym == XKB_KEY_Escape)
        return m_canvas->tool() ? KeyAction{KeyAction::leaveTool, std::nullopt} : run(EditorCommand::cancel);
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (!it.value().matches(press))
            continue;
        const EditorCommand command = it.key();
        // The key is swallowed without effect. A held key would flip its tool on and off with each
        // repeat, and a tool must not change in the middle of a drag.
        if (event.isAutoRepeat() || command == EditorCommand::scroll || (isTool(command) && m_canvas->isDragging()))
            return consume;
        return run(command);
    }
    // Unknown keys are consumed as well; a pass can come only from the shared rules.
    return consume;
}

bool EditorDesk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // A watched object that is not a widget is let through, and the key is handled when it reaches
    // one.
    auto *widget = qobject_cast<QWidget *>(watched);
    // The canvas lives in the scene, so it is a window of its own to Qt.
    if (m_closed || !widget || (widget->window() != this && widget != m_canvas && !m_canvas->isAncestorOf(widget)))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const KeyAction action = keyAction(*key);
    if (action.kind == KeyAction::pass)
        return false;
    // Accepting the override makes Qt send the key as a normal press instead of firing a shortcut.
    // The action itself waits for that press.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // One key-down reaches the view, the scene and the canvas: it is acted on once.
    if (m_lastKey == event && m_lastKeyTime == key->timestamp())
        return true;
    // The pointer is just an identity to compare. A later event can reuse the address, so the
    // timestamp is kept with it, and both are set before the action runs.
    m_lastKey = event;
    m_lastKeyTime = key->timestamp();
    switch (action.kind) {
    case KeyAction::perform: perform(*action.command); break;
    case KeyAction::zoom: zoom(action.step); break;
    case KeyAction::fit: fit(); break;
    case KeyAction::leaveTool:
        m_canvas->endTextEditing(true);
        m_canvas->setTool(std::nullopt);
        m_canvas->setFocus(Qt::OtherFocusReason);
        refresh();
        break;
    // A consumed key ends here: nothing happens, but the widget does not get it either.
    default: break;
    }
    return true;
}

void EditorDesk::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The style may have changed while another window was active. An unchanged look costs little,
    // because updateLook returns early.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closed)
        refreshLook();
}
