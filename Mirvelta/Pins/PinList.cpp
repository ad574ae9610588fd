/*
 * Owns the open pins and connects them to the host's services for saving, copying and key
 * bindings. pin() creates a window, install() fills in its callbacks, and closing it comes back
 * through removed(), which takes it off the list. The callbacks hold weak pointers, because a
 * delivery can end after the pin or the list has gone. Whenever pins are added, removed or
 * arranged, bars are refreshed, since whether a pin can be arranged depends on its neighbours.
 */
#include "Pins/PinList.h"

#include "Common/ScreenContaining.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Pins/PinLayout.h"
#include "Pins/PinWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

PinList::PinList(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

PinList::~PinList()
{
    // Quitting drops the pins; nobody is told.
    for (const auto &pin : m_pins)
        pin->onClose = nullptr;
}

PinWindow &PinList::pin(const QImage &image, const QRectF &frame, double scale, std::optional<QSizeF> actualSize)
{
    auto pin = std::make_shared<PinWindow>(image, frame, scale, actualSize, m_host.environment);
    install(*pin);
    m_pins.append(pin);
    pin->show();
    // The older pins are refreshed too: a second pin on a screen makes canArrange true for the
    // first as well.
    for (const auto &p : m_pins)
        p->refreshBar();
    emit countChanged();
    return *pin;
}

void PinList::clearAll()
{
    // Closing a pin removes it from m_pins through onClose, so the loop walks a copy, which also
    // keeps each window alive meanwhile.
    const auto pins = m_pins;
    for (const auto &pin : pins)
        pin->close();
}

QList<PinWindow *> PinList::pins() const
{
    QList<PinWindow *> out;
    for (const auto &p : m_pins)
        out.append(p.get());
    return out;
}

QList<QRectF> PinList::frames() const
{
    QList<QRectF> out;
    for (const auto &p : m_pins)
        out.append(p->frame());
    return out;
}

QList<PinWindow *> PinList::onScreenOf(const PinWindow &pin) const
{
    QScreen *screen = screenContaining(pin.frame().center());
    QList<PinWindow *> out;
    for (const auto &p : m_pins) {
        if (screenContaining(p->frame().center()) == screen)
            out.append(p.get());
    }
    return out;
}

void PinList::arrange(PinArrangement axis, QScreen *screen)
{
    for (const auto &p : m_pins)
        p->syncPanel();
    // Without a given screen each one is arranged by itself; a pin belongs to the screen
    // containing its centre.
    const QList<QScreen *> screens = screen ? QList<QScreen *>{screen} : QGuiApplication::screens();
    for (QScreen *s : screens) {
        QList<PinWindow *> group;
        for (const auto &p : m_pins) {
            if (screenContaining(p->frame().center()) == s)
                group.append(p.get());
        }
        if (group.size() < 2)
            continue;
        QList<QRectF> frames;
        for (PinWindow *p : group)
            frames.append(p->frame());
        QRectF block;
        QList<QSizeF> sizes;
        QList<PinWindow *> sorted;
        // PinOrder gives indices into frames, which match those of group, so sorted and sizes stay
        // parallel.
        for (qsizetype i : PinOrder::arranged(frames, axis)) {
            sorted.append(group[i]);
            sizes.append(frames[i].size());
            // block grows to the rectangle around the whole group; its top-left corner is where
            // the new layout is anchored.
            block = block.isNull() ? frames[i] : block.united(frames[i]);
        }
        const QRectF area = QRectF(s->availableGeometry()).adjusted(24, 24, -24, -24);
        const QList<QRectF> targets = PinLayout::frames(sizes, axis, area, block.topLeft(), 20);
        for (qsizetype i = 0; i < targets.size() && i < sorted.size(); ++i)
            sorted[i]->arrange(targets[i]);
        for (PinWindow *p : std::as_const(group))
            p->refreshBar();
    }
}

void PinList::install(PinWindow &pin)
{
    // The output callbacks use the density the pin was made with.
    const double scale = pin.scale();
    const QPointer<PinList> self(this);
    const QPointer<PinWindow> weak(&pin);
    pin.onArrange = [self](PinWindow &p, PinArrangement axis) {
        if (self)
            self->arrange(axis, screenContaining(p.frame().center()));
    };
    pin.canArrange = [self](const PinWindow &p) { return self && self->onScreenOf(p).size() > 1; };
    pin.editorKeys = [self] {
        return self && self->m_host.editorKeys ? self->m_host.editorKeys() : EditorCommand::defaultKeys();
    };
    pin.onClose = [self](PinWindow &closed) {
        if (self)
            self->removed(closed);
    };
    pin.onSave = [self, weak, scale](const QImage &image) {
        if (!self)
            return;
        // With self as context the continuation runs in the list's thread and is dropped if the
        // list is destroyed first.
        self->m_host.deliver(image, scale, CaptureAction::quickSave)
            .then(self, [self, weak](QFuture<std::optional<Delivered>> f) {
                bool saved = false;
                try {
                    // result() throws again whatever the delivery threw. An empty optional is no
                    // error but doesn't count as saved, so the pin stays open.
                    saved = f.result().has_value();
                } catch (const std::exception &e) {
                    if (self)
                        self->m_host.showError(e);
                }
                if (!weak)
                    return;
                // Saved means done with it; otherwise the user may try again.
                if (saved)
                    weak->close();
                else
                    weak->setSaving(false);
            });
    };
    pin.onCopy = [self, scale](const QImage &image) {
        if (!self)
            return;
        self->m_host.deliver(image, scale, CaptureAction::quickCopy)
            .then(self, [self](QFuture<std::optional<Delivered>> f) {
                try {
                    // The outcome isn't needed here; waiting on the finished future only brings
                    // out a stored exception.
                    f.waitForFinished();
                } catch (const std::exception &e) {
                    if (self)
                        self->m_host.showError(e);
                }
            });
    };
    pin.onSaveAs = [self, scale](const QImage &image) {
        if (!self)
            return;
        if (!self->m_host.canSaveAs()) {
            // Dropped without a word would look like a dead menu row.
            QApplication::beep();
            self->m_host.toast(L("正在截图或选择文件夹，稍后再另存"), QStringLiteral("triangle-alert"));
            return;
        }
        self->m_host.saveAs(image, scale);
    };
}

void PinList::removed(PinWindow &pin)
{
    std::shared_ptr<PinWindow> keep;
    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (qsizetype i = m_pins.size() - 1; i >= 0; --i) {
        if (m_pins[i].get() == &pin) {
            keep = m_pins[i];
            m_pins.removeAt(i);
        }
    }
    // The pin is inside its own close(): it goes once that has returned.
    if (keep)
        QMetaObject::invokeMethod(
            this, [keep] {}, Qt::QueuedConnection);
    for (const auto &p : m_pins)
        p->refreshBar();
    // By now the pin is off the list, so listeners already see the new count.
    emit countChanged();
}
