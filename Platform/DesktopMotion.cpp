/*
 * Reads the desktop's animation switch from the settings block that an XSETTINGS manager publishes
 * as a window property. reduced() lets the environment variable decide first and otherwise asks
 * animationsEnabled(), which finds the manager through the owner of the screen's selection and
 * hands its property bytes to xsettingsInteger(). The bytes come from another client, so the
 * parser goes through a bounds-checked reader and gives up at the first entry that does not fit.
 */
#include "DesktopMotion.h"

#include "Logging/Logging.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <cstring>
#include <QtEndian>

namespace DesktopMotion {

namespace {

// Outside input: a property of another client, read at most this long.
constexpr uint32_t maxWords = 64 * 1024;

xcb_atom_t intern(xcb_connection_t *c, const QByteArray &name)
{
    // The atom is created when it does not exist yet, so XCB_ATOM_NONE here means the request
    // failed, not that no settings manager runs; that shows up later as a selection without an
    // owner.
    const auto reply =
        x11Reply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Walks the bytes front to back. A read that would pass the end fails and leaves the position
// where it was. It holds a reference to the data, which must outlive it.
class Reader {
public:
    Reader(const QByteArray &data, bool bigEndian) : m_data(data), m_big(bigEndian) {}

    bool skip(qsizetype n)
    {
        if (n < 0 || m_at + n > m_data.size())
            return false;
        m_at += n;
        return true;
    }
    std::optional<uint32_t> card(int bytes)
    {
        if (m_at + bytes > m_data.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(m_data.constData() + m_at);
        m_at += bytes;
        if (bytes == 1)
            return *p;
        if (bytes == 2)
            return m_big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        return m_big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    std::optional<QByteArray> bytes(qsizetype n)
    {
        if (n < 0 || m_at + n > m_data.size())
            return std::nullopt;
        QByteArray out = m_data.mid(m_at, n);
        m_at += n;
        return out;
    }

private:
    const QByteArray &m_data;
    bool m_big;
    qsizetype m_at = 0;
};

// Names and strings are filled up to a multiple of four bytes: 21 becomes 24, while 20 stays 20.
constexpr qsizetype padded(qsizetype n) { return (n + 3) & ~qsizetype(3); }

} // namespace

std::optional<int> xsettingsInteger(const QByteArray &data, const QByteArray &name)
{
    // The fixed header takes 12 bytes: byte order with three bytes of filling, a serial, and the
    // number of settings.
    if (data.size() < 12)
        return std::nullopt;
    Reader r(data, data.at(0) != 0); // MSBFirst is 1
    r.skip(4);
    if (!r.card(4)) // serial
        return std::nullopt;
    const std::optional<uint32_t> count = r.card(4);
    if (!count)
        return std::nullopt;
    // The count is the other client's claim; a count too large ends at the first read past the
    // data, not in a long loop.
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<uint32_t> type = r.card(1);
        if (!type || !r.skip(1))
            return std::nullopt;
        const std::optional<uint32_t> nameLength = r.card(2);
        if (!nameLength)
            return std::nullopt;
        const std::optional<QByteArray> settingName = r.bytes(*nameLength);
        if (!settingName || !r.skip(padded(*nameLength) - *nameLength) || !r.card(4)) // last-change serial
            return std::nullopt;
        switch (*type) {
        case 0: { // integer
            const std::optional<uint32_t> value = r.card(4);
            if (!value)
                return std::nullopt;
            if (*settingName == name)
                return int(int32_t(*value));
            break;
        }
        case 1: { // string
            const std::optional<uint32_t> length = r.card(4);
            // Comparing with the whole size first keeps padded() from overflowing on a huge length
            // where qsizetype has 32 bits.
            if (!length || *length > uint32_t(data.size()) || !r.skip(padded(*length)))
                return std::nullopt;
            break;
        }
        case 2: // colour: four 16-bit channels
            if (!r.skip(8))
                return std::nullopt;
            break;
        // The size of an unknown type is unknown too, so the start of the next setting cannot be
        // found.
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<bool> animationsEnabled()
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    if (!x)
        return std::nullopt;
    xcb_connection_t *c = x->get();
    const xcb_atom_t selection = intern(c, "_XSETTINGS_S" + QByteArray::number(x->screenNumber()));
    const xcb_atom_t property = intern(c, QByteArrayLiteral("_XSETTINGS_SETTINGS"));
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    const auto owner = x11Reply(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, selection));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    QByteArray data;
    if (!X11PropertyRequest(c, owner->owner, property, property, maxWords).read(8, &data)) {
        qCDebug(lcPlatform) << "the XSETTINGS manager publishes no settings";
        return std::nullopt;
    }
    const std::optional<int> value = xsettingsInteger(data, QByteArrayLiteral("Gtk/EnableAnimations"));
    if (!value)
        return std::nullopt;
    return *value != 0;
}

bool reduced()
{
    // Being set is enough to override the desktop: 0 keeps motion even where animations are
    // switched off, and text that is not a number reads as 0.
    if (qEnvironmentVariableIsSet("MIRVELTA_REDUCE_MOTION"))
        return qEnvironmentVariableIntValue("MIRVELTA_REDUCE_MOTION") != 0;
    const std::optional<bool> enabled = animationsEnabled();
    // No answer from the desktop counts as motion allowed.
    return enabled && !*enabled;
}

} // namespace DesktopMotion
