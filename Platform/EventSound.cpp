/*
 * Plays named event sounds through one libcanberra context shared by the process, and reads from
 * the XSETTINGS manager whether the desktop wants them. play() refuses while a Hush lives, then
 * cancels its previous sound and starts the new one. It does not consult enabled(), so a caller
 * that honours the desktop's setting asks that first. The settings are fetched afresh on each call
 * of enabled() and parsed by xsettingsInteger(), which checks offsets against the size because
 * another client wrote the bytes.
 */
#include "EventSound.h"

#include "X11Connection.h"

#include "Logging/Logging.h"
#include "X11Reply.h"

#include <atomic>
#include <canberra.h>
#include <cstring>
#include <memory>
#include <QtEndian>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const QByteArray &name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData());
    const X11Reply<xcb_intern_atom_reply_t> reply = x11Reply(xcb_intern_atom_reply, c, cookie);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The settings daemon's property, read on our own connection; empty when no daemon runs.
QByteArray xsettingsProperty()
{
    auto x = X11Connection::shared();
    if (!x)
        return {};
    xcb_connection_t *c = x->get();
    const xcb_atom_t selection = internAtom(c, "_XSETTINGS_S" + QByteArray::number(x->screenNumber()));
    const xcb_atom_t settings = internAtom(c, "_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE)
        return {};
    const X11Reply<xcb_get_selection_owner_reply_t> owner =
        x11Reply(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, selection));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    // Settings are small; a quarter of a megabyte is far more than any daemon writes.
    const X11Reply<xcb_get_property_reply_t> reply =
        x11Reply(xcb_get_property_reply, c, xcb_get_property(c, 0, owner->owner, settings, settings, 0, 65536));
    // A property that does not exist comes back with format 0, so it takes this path too, like one
    // whose items are not bytes.
    if (!reply || reply->format != 8) {
        qCInfo(lcPlatform) << "The settings daemon's property is unreadable: event sounds stay on";
        return {};
    }
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

ca_context *context()
{
    // Created on the first play and kept for the life of the process. A failure is kept as well:
    // the null pointer stays, and later plays return false without another attempt.
    static ca_context *shared = [] {
        ca_context *c = nullptr;
        if (const int error = ca_context_create(&c); error != CA_SUCCESS) {
            qCWarning(lcPlatform) << "No sound context:" << ca_strerror(error);
            return static_cast<ca_context *>(nullptr);
        }
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Mirvelta", CA_PROP_APPLICATION_ID, "app.mirvelta",
                                nullptr);
        return c;
    }();
    return shared;
}

} // namespace

namespace EventSound {

namespace {
// A count and not a flag, so that overlapping hushes work: with two alive, the end of one leaves 1
// and the app stays silent until the other ends too.
std::atomic<int> hushes{0};
} // namespace

Hush::Hush() { ++hushes; }
Hush::~Hush() { --hushes; }
bool hushed() { return hushes.load() > 0; }

// Settings start at offset 12, after the byte order, serial and count. For "Net/EnableEventSounds"
// as the first one, the name of 21 bytes starts at 16 and is filled up to 24, its serial takes 4
// more, and the integer is read at 44; the next setting starts at 48.
std::optional<int> xsettingsInteger(const QByteArray &property, const QByteArray &name)
{
    const auto *data = reinterpret_cast<const uchar *>(property.constData());
    const qsizetype size = property.size();
    if (size < 12)
        return std::nullopt;
    const bool bigEndian = data[0] == 1;
    auto card16 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint16>(data + at) : qFromLittleEndian<quint16>(data + at);
    };
    auto card32 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint32>(data + at) : qFromLittleEndian<quint32>(data + at);
    };
    auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };

    const quint32 count = card32(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count; ++i) {
        // Covers the type byte and the 16-bit name length that are read next.
        if (at + 4 > size)
            return std::nullopt;
        const uchar type = data[at];
        const qsizetype nameLength = card16(at + 2);
        const qsizetype nameAt = at + 4;
        at = nameAt + padded(nameLength) + 4; // the name, then the serial of its last change
        // Must come before the comparison below, which reads the name's bytes from the property.
        if (at > size)
            return std::nullopt;
        const bool wanted =
            nameLength == name.size() && std::memcmp(data + nameAt, name.constData(), size_t(nameLength)) == 0;
        switch (type) {
        case 0: // integer
            if (at + 4 > size)
                return std::nullopt;
            if (wanted)
                return int(qint32(card32(at)));
            at += 4;
            break;
        case 1: { // string
            if (at + 4 > size)
                return std::nullopt;
            const qsizetype length = card32(at);
            // Rejecting lengths beyond the whole property keeps the sum below small; whether the
            // string itself fits is found out at the next setting.
            if (length > size)
                return std::nullopt;
            at += 4 + padded(length);
            break;
        }
        case 2: // colour: four 16-bit channels
            // The new offset is not checked here. If it lies past the end, the check at the top of
            // the next round stops the parsing before anything is read there.
            at += 8;
            break;
        // Without knowing the type there is no telling how many bytes to step over, so the
        // remaining settings are out of reach.
        default: return std::nullopt;
        }
        if (wanted)
            return std::nullopt; // the name holds no whole number
    }
    return std::nullopt;
}

// Sounds are off only on a published integer 0; no daemon, no such setting and damaged bytes all
// fall back to 1.
bool enabled() { return xsettingsInteger(xsettingsProperty(), "Net/EnableEventSounds").value_or(1) != 0; }

bool play(const char *eventID, const QString &description)
{
    if (hushed()) {
        qCDebug(lcPlatform) << "Sound" << eventID << "not played while recording";
        return false;
    }
    ca_context *c = context();
    if (!c)
        return false;
    // One id for every play: cancelling it stops a sound that is still playing.
    constexpr uint32_t playID = 1;
    ca_context_cancel(c, playID);
    // Kept in a variable because the call below takes a bare pointer, which must stay valid until
    // it returns.
    const QByteArray text = description.toUtf8();
    // The properties are name and value pairs, and the closing nullptr ends the list. The call
    // returns without waiting for the sound to finish, so success means that it was started, not
    // that it was heard to the end.
    const int error = ca_context_play(c, playID, CA_PROP_EVENT_ID, eventID, CA_PROP_EVENT_DESCRIPTION, text.constData(),
                                      CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr);
    if (error != CA_SUCCESS)
        qCInfo(lcPlatform) << "Event sound" << eventID << "not played:" << ca_strerror(error);
    return error == CA_SUCCESS;
}

} // namespace EventSound
