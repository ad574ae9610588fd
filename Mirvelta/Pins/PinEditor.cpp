/*
 * Lays an annotation canvas over a pin's widget and a panel with a toolbar and a property bar
 * beside it, and turns the drawn marks into one result. The constructor only builds and wires the
 * parts; start() places and shows the panel, takes the keyboard and begins filtering the
 * application's key presses. Toolbar clicks and keys both arrive at perform() or finish(), and
 * each change of canvas state comes back through refresh(), which brings both bars and the panel's
 * mask up to date. After finish() has succeeded, m_finished turns the later calls into no-ops.
 */
#include "Pins/PinEditor.h"

#include "Annotation/AnnotationRenderer.h"
#include "Annotation/EditorTool.h"
#include "Annotation/RedactStyle.h"
#include "Common/ScreenContaining.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorProperties.h"
#include "Editor/EditorToolbar.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Pins/PinSidePanel.h"
#include "Shortcuts/KeyPress.h"

#include <cmath>
#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <xkbcommon/xkbcommon-keysyms.h>

PinEditor::PinEditor(QImage base, const std::vector<Annotation> &marks, QWidget *host, EditorKeyMap keys)
    : m_base(std::move(base))
    , m_host(host)
    , m_keys(std::move(keys))
    , m_panel(std::make_unique<PinSidePanel>(QStringLiteral("pinEditorBar")))
{
    beep = [] { QApplication::beep(); };
    m_canvas = new EditorCanvas(QRectF(host->rect()), host);
    m_canvas->setGeometry(host->rect());
    m_canvas->setShowsSelection(false);
    m_canvas->setShowsBase(false);
    m_canvas->setOutlined(false);
    m_canvas->setImage(m_base);
    m_canvas->load(marks);
    m_canvas->setTool(EditorTool::rectangle);
    m_canvas->show();
    m_canvas->raise();

    m_toolbar = new EditorToolbar(m_keys, EditorCommand::copy);
    for (EditorCommand c : {EditorCommand::pin, EditorCommand::ocr, EditorCommand::scroll, EditorCommand::deviceFrame,
                            EditorCommand::background, EditorCommand::saveAs, EditorCommand::saveFile})
        m_toolbar->setOffered(c, false);
    // The copy button serves as the "done" button here: perform() answers EditorCommand::copy with
    // finish(true).
    m_toolbar->relabel(EditorCommand::copy, QStringLiteral("check"), ToolbarHint{L("完成"), {QStringLiteral("↩")}});
    m_properties = new EditorProperties;
    auto *stack = new QVBoxLayout(m_panel.get());
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_toolbar, 0, Qt::AlignHCenter);
    stack->addWidget(m_properties, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    m_panel->setFixedSize(std::max(480, int(std::ceil(m_toolbar->sizeHint().width()))), 84);

    // The canvas is a child of the host and is removed with deleteLater(), so it can outlive the
    // editor. The callbacks therefore go through a QPointer and do nothing once the editor is
    // gone.
    QPointer<PinEditor> self(this);
    m_canvas->onChange = [self] {
        if (self)
            self->refresh();
    };
    m_canvas->onCancel = [self] {
        if (!self)
            return;
        // Cancelling goes one step at a time: text being typed is closed and kept first, and only
        // a further cancel puts the tool down.
        if (self->m_canvas->isEditingText())
            self->m_canvas->endTextEditing(true);
        else
            self->m_canvas->setTool(std::nullopt);
        self->refresh();
    };
    m_canvas->onPrimaryAction = [self] {
        if (self)
            self->finish(true);
    };
    m_canvas->onEmptyPress = [self](QMouseEvent *event) {
        if (self && self->onEmptyPress)
            self->onEmptyPress(event);
    };
    m_toolbar->onCommand = [self](EditorCommand c) {
        if (self)
            self->perform(c);
    };
    m_toolbar->onHover = [self](std::optional<ToolbarHint> hint, QRect over) {
        if (!self || !self->onHint)
            return;
        self->onHint(std::move(hint), QRectF(self->m_toolbar->mapToGlobal(over.topLeft()), QSizeF(over.size())));
    };
    m_properties->drive(m_canvas, [self] {
        if (self)
            self->refresh();
    });
}

PinEditor::~PinEditor()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

EditorCanvas *PinEditor::canvas() const { return m_canvas; }

void PinEditor::start()
{
    if (!m_host)
        return;
    placeBar();
    m_panel->show();
    m_panel->raise();
    m_host->activateWindow();
    m_canvas->setFocus(Qt::OtherFocusReason);
    // The filter sits on the application, so it sees a key before the focused widget does;
    // eventFilter() narrows that down to the host's window.
    qApp->installEventFilter(this);
    m_filtering = true;
    refresh();
}

void PinEditor::refresh()
{
    if (m_finished)
        return;
    const std::optional<EditorTool> tool = m_canvas->tool();
    m_toolbar->updateState(tool, m_canvas->canUndo(), true);
    m_properties->updateChoices(tool, tool == EditorTool::mosaic ? m_canvas->coverColorIndex() : m_canvas->colorIndex(),
                                m_canvas->size(), m_canvas->redact());
    updateShape();
}

void PinEditor::placeBar()
{
    if (!m_host || m_finished)
        return;
    const QRectF pin(m_host->geometry());
    QScreen *screen = m_host->screen() ? m_host->screen() : screenContaining(pin.center());
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : pin;
    const PinChrome::BarPlace placed = PinChrome::bar(pin, QSizeF(m_panel->size()), visible);
    // The bars are restacked only when the panel changes sides; otherwise a move is enough.
    if (placed.above != m_barAbove) {
        // Over the pin the property bar goes on top, so the toolbar stays next to the pin.
        m_barAbove = placed.above;
        auto *stack = static_cast<QVBoxLayout *>(m_panel->layout());
        stack->removeWidget(m_toolbar);
        stack->removeWidget(m_properties);
        // The conditional expressions below need both pointers to be of one type, hence the plain
        // QWidget copies.
        QWidget *toolbar = m_toolbar, *properties = m_properties;
        stack->insertWidget(0, m_barAbove ? properties : toolbar, 0, Qt::AlignHCenter);
        stack->insertWidget(1, m_barAbove ? toolbar : properties, 0, Qt::AlignHCenter);
        stack->setDirection(QBoxLayout::TopToBottom);
        stack->setAlignment(m_barAbove ? Qt::AlignBottom : Qt::AlignTop);
    }
    m_panel->move(placed.frame.topLeft().toPoint());
    m_panel->raise();
    updateShape();
}

void PinEditor::updateShape()
{
    // Only the bars take clicks; between and around them the pointer reaches what lies beneath.
    m_panel->layout()->activate();
    QBitmap mask(m_panel->size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    for (QWidget *w : {static_cast<QWidget *>(m_toolbar), static_cast<QWidget *>(m_properties)}) {
        // isHidden() is true only for a bar hidden by itself. isVisible() would also be false for
        // both bars while the panel is not yet shown, as on the first pass from start(), and the
        // mask would come out empty.
        if (w->isHidden())
            continue;
        const QRectF r(w->geometry());
        // The radius stops at half the height: a bar 30 high gets 15 and round ends, one 60 high
        // gets 21.
        p.drawRoundedRect(r, std::min(21.0, r.height() / 2), std::min(21.0, r.height() / 2));
    }
    p.end();
    m_panel->setMask(mask);
}

void PinEditor::perform(EditorCommand command)
{
    if (m_finished)
        return;
    // Commands up to highlight stand for tools and are cast by number, so their values in
    // EditorCommand must stay in step with EditorTool.
    if (int(command) <= int(EditorCommand::highlight)) {
        const auto tool = EditorTool(int(command));
        m_canvas->endTextEditing(true);
        // Choosing the tool already in hand puts it down, leaving the canvas without one.
        m_canvas->setTool(m_canvas->tool() == tool ? std::nullopt : std::optional(tool));
        if (m_host)
            m_host->activateWindow();
        m_canvas->setFocus(Qt::OtherFocusReason);
        refresh();
        return;
    }
    switch (command) {
    case EditorCommand::copy: finish(true); return;
    case EditorCommand::cancel: finish(false); return;
    case EditorCommand::undo: m_canvas->undo(); break;
    default: break;
    }
    refresh();
}

bool PinEditor::handleKey(const QKeyEvent &event)
{
    const KeyPress press = KeyPress::fromEvent(event);
    const Qt::KeyboardModifiers mods = press.modifiers;
    const std::optional<QString> letter = press.shortcutLetter();
    const auto is = [&letter](const char *l) { return letter == QLatin1String(l); };
    // While text is edited its keys are left to the text. Only Ctrl+Z on an empty text is taken,
    // since there is no typing to undo and the last mark is meant instead.
    if (m_canvas->isEditingText()) {
        if (mods == Qt::ControlModifier && is("z") && m_canvas->editingTextIsEmpty()) {
            perform(EditorCommand::undo);
            return true;
        }
        return false;
    }
    if (mods == Qt::ControlModifier) {
        if (is("z")) {
            perform(EditorCommand::undo);
            return true;
        }
        if (is("e")) {
            finish(true);
            return true;
        }
        // Finished, the key goes on to the pin, which copies, saves or closes.
        if (is("c") || is("s") || is("w"))
            return !finish(true);
        return false;
    }
    // As above, finish() is negated: a finished edit gives false and the key travels on, while a
    // failed render gives true, so the pin doesn't act on an edit that is still open.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return is("s") ? !finish(true) : false;
    if (mods != Qt::NoModifier)
        return false;
    // Escape first puts the tool down, then finishes with the marks kept, unlike
    // EditorCommand::cancel, which drops them.
    if (event.key() == Qt::Key_Escape || press.keysym == XKB_KEY_Escape) {
        if (m_canvas->tool()) {
            m_canvas->setTool(std::nullopt);
            refresh();
        } else {
            finish(true);
        }
        return true;
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || press.keysym == XKB_KEY_Return
        || press.keysym == XKB_KEY_KP_Enter) {
        finish(true);
        return true;
    }
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (!it.value().matches(press))
            continue;
        // Auto-repeat is ignored because perform() toggles: a held key would flip its tool on and
        // off. During a drag the tool must not change under the mark being drawn.
        if (int(it.key()) <= int(EditorCommand::highlight) && !event.isAutoRepeat() && !m_canvas->isDragging())
            perform(it.key());
        break;
    }
    // Unbound keys and keys of commands without a tool are swallowed too.
    return true;
}

bool PinEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_finished)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys for other windows of the application pass through untouched.
    if (!widget || !m_host || widget->window() != m_host->window())
        return false;
    // A key a widget ignores travels up to its parents: only its first stop counts.
    if (widget != QApplication::focusWidget() && QApplication::focusWidget())
        return false;
    return handleKey(*static_cast<QKeyEvent *>(event));
}

bool PinEditor::finish(bool keeping)
{
    if (m_finished)
        return true;
    // Open text has to be closed before the marks are read, or the words just typed would be
    // missing from the result.
    m_canvas->endTextEditing(keeping);
    std::optional<Result> result;
    if (keeping) {
        const std::vector<Annotation> &marks = m_canvas->annotations();
        // Without marks the base itself is the result, so this path needs no rendering and cannot
        // fail.
        if (marks.empty()) {
            result = Result{m_base, {}};
        } else {
            const QImage rendered = AnnotationRenderer::render(m_base, m_canvas->imageRect().size(), marks);
            if (rendered.isNull()) {
                qCWarning(lcCapture) << "the marks on a pin could not be rendered";
                beep();
                // Nothing has been torn down yet, so the canvas, the panel and the key filter keep
                // working and the user can try again.
                return false;
            }
            result = Result{rendered, marks};
        }
    }
    // Set before any callback runs, so a finish() called again from inside one returns at once.
    m_finished = true;
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (onHint)
        onHint(std::nullopt, QRectF());
    m_panel->hide();
    m_canvas->hide();
    // finish() may be running inside one of the canvas's own callbacks, such as onPrimaryAction,
    // so deletion waits for the event loop.
    m_canvas->deleteLater();
    AnnotationRenderer::clearCache(m_base);
    // An empty result means the edit was cancelled. The callback comes last, when the canvas and
    // panel are already hidden.
    if (onFinish)
        onFinish(result);
    return true;
}
