#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QList>
#include <xcb/xcb.h>

// The process's own connection to the X server, separate from Qt's so that work on any thread
// neither waits for nor disturbs the GUI's event stream. xcb connections are thread-safe.
class X11Connection {
public:
    enum Atom {
        NetClientList,
        NetClientListStacking,
        NetCurrentDesktop,
        NetFrameExtents,
        NetWmDesktop,
        NetWmName,
        NetWmPid,
        NetWmState,
        NetWmStateAbove,
        NetWmStateHidden,
        NetWmUserTime,
        NetWmUserTimeWindow,
        NetWmWindowOpacity,
        NetWmWindowType,
        NetWmWindowTypeCombo,
        NetWmWindowTypeDesktop,
        NetWmWindowTypeDialog,
        NetWmWindowTypeDnd,
        NetWmWindowTypeDock,
        NetWmWindowTypeDropdownMenu,
        NetWmWindowTypeMenu,
        NetWmWindowTypeNormal,
        NetWmWindowTypeNotification,
        NetWmWindowTypePopupMenu,
        NetWmWindowTypeSplash,
        NetWmWindowTypeToolbar,
        NetWmWindowTypeTooltip,
        NetWmWindowTypeUtility,
        Utf8String,
        NetWmCmSelection, // _NET_WM_CM_S<screen>: owned while a compositing manager runs
        AtomCount
    };

    // The shared connection; a new one after the old one broke. Null when no X server answers.
    static std::shared_ptr<X11Connection> shared();

    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    const xcb_screen_t *screen() const { return m_screen; }
    int screenNumber() const { return m_screenNumber; }
    xcb_atom_t atom(Atom a) const { return m_atoms[a]; }
    bool broken() const { return xcb_connection_has_error(m_connection) != 0; }

    bool hasShm() const { return m_hasShm; }
    bool hasComposite() const { return m_hasComposite; }
    bool hasRandr15() const { return m_hasRandr15; }

    // Bits per pixel the server uses for images of this depth; 0 when it has none.
    int bitsPerPixel(uint8_t depth) const;
    // Distinguishes this connection from earlier ones.
    uint64_t serial() const { return m_serial; }
    // Grows whenever the server reports a change of its displays (RandR), so that what was read
    // of them stays valid while it is unchanged.
    uint64_t screenGeneration();
    bool lsbFirst() const;
    bool compositorRunning() const;

private:
    X11Connection(xcb_connection_t *c, int screenNumber);

    xcb_connection_t *m_connection;
    const xcb_screen_t *m_screen = nullptr;
    int m_screenNumber = 0;
    xcb_atom_t m_atoms[AtomCount] = {};
    bool m_hasShm = false;
    bool m_hasComposite = false;
    bool m_hasRandr15 = false;
    uint8_t m_randrFirstEvent = 0;
    uint64_t m_serial = 0;
    std::mutex m_eventLock;
    uint64_t m_screenGeneration = 0;
};

// A property request sent now and read later, so that many requests share one round trip.
// The reply is capped at `maxWords` 32-bit words: other clients' properties are outside input.
class X11PropertyRequest {
public:
    X11PropertyRequest() = default;
    X11PropertyRequest(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                       uint32_t maxWords = 64);
    X11PropertyRequest(X11PropertyRequest &&other) noexcept;
    X11PropertyRequest &operator=(X11PropertyRequest &&other) noexcept;
    ~X11PropertyRequest();

    // The value; false when absent, of another type, or of another format.
    bool read(uint8_t format, QByteArray *data, xcb_atom_t *type = nullptr);
    QList<uint32_t> cardinals(); // format 32 values; empty when absent
    std::optional<uint32_t> cardinal();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_get_property_cookie_t m_cookie{};
    bool m_pending = false;
};
