#include "Pins/PinList.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Pins/PinWindow.h"
#include "Shell/ScreenContaining.h"

#include <QApplication>
#include <QPointer>

PinList::PinList(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

PinList::~PinList()
{
    // Quitting drops the pins; nobody is told.
    for (const auto &pin : m_pins)
        pin->onClose = nullptr;
}

PinWindow &PinList::pin(const QImage &image, const QRectF &frame, double scale, std::optional<QSizeF> actualSize)
{
    auto pin = std::make_shared<PinWindow>(image, frame, scale, actualSize);
    install(*pin);
    m_pins.append(pin);
    pin->show();
    for (const auto &p : m_pins)
        p->refreshBar();
    emit countChanged();
    return *pin;
}

void PinList::clearAll()
{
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

void PinList::install(PinWindow &pin)
{
    // The output callbacks use the density the pin was made with.
    const double scale = pin.scale();
    const QPointer<PinList> self(this);
    const QPointer<PinWindow> weak(&pin);
    pin.onClose = [self](PinWindow &closed) {
        if (self)
            self->removed(closed);
    };
    pin.onSave = [self, weak, scale](const QImage &image) {
        if (!self)
            return;
        self->m_host.deliver(image, scale, CaptureAction::quickSave)
            .then(self, [self, weak](QFuture<std::optional<Delivered>> f) {
                bool saved = false;
                try {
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
    emit countChanged();
}
