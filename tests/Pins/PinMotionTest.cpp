// Pins leave motion out when the desktop asks: its XSETTINGS manager publishes
// Gtk/EnableAnimations, and MIRVELTA_REDUCE_MOTION overrides it. Here the test itself is the
// settings manager on the private X server.
#include "DesktopMotion.h"

#include <cstring>
#include <gtest/gtest.h>
#include <QtEndian>
#include <xcb/xcb.h>

namespace {

// One entry of the settings data. `value` is used for an integer and `text` for a string; a colour
// uses neither and is written with fixed channels.
struct Setting {
    // The numbers are the type bytes that go into the data, so they must not be changed.
    enum Type : quint8 { integer = 0, string = 1, colour = 2 } type;
    QByteArray name;
    qint32 value = 0;
    QByteArray text;
};

// Appends the low 2 or 4 bytes of `v` in the byte order asked for; `bytes` must be one of those
// two.
void put(QByteArray &out, quint32 v, int bytes, bool big)
{
    uchar b[4];
    if (bytes == 2)
        big ? qToBigEndian<quint16>(quint16(v), b) : qToLittleEndian<quint16>(quint16(v), b);
    else
        big ? qToBigEndian<quint32>(v, b) : qToLittleEndian<quint32>(v, b);
    out.append(reinterpret_cast<const char *>(b), bytes);
}

// Fills with zeros up to a multiple of 4, counted from the start of the data. That suits each
// field because the header has 12 bytes and every entry ends on such a boundary: the 13 letters of
// "Net/ThemeName" get 3 zeros.
void pad(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

// The property value as a settings manager writes it.
QByteArray encode(const QList<Setting> &settings, bool big = false)
{
    QByteArray out;
    // The first byte tells the reader the byte order of all the numbers after it.
    out.append(char(big ? 1 : 0));
    out.append(3, '\0');
    put(out, 7, 4, big); // serial
    put(out, quint32(settings.size()), 4, big);
    for (const Setting &s : settings) {
        out.append(char(s.type));
        out.append('\0');
        // The length is that of the name without its padding; a reader has to round it up itself.
        put(out, quint32(s.name.size()), 2, big);
        out.append(s.name);
        pad(out);
        put(out, 3, 4, big); // last change
        if (s.type == Setting::integer) {
            put(out, quint32(s.value), 4, big);
        } else if (s.type == Setting::string) {
            put(out, quint32(s.text.size()), 4, big);
            out.append(s.text);
            pad(out);
        } else {
            // Four channels of 2 bytes make 8, so no padding is needed.
            for (int i = 0; i < 4; ++i)
                put(out, 0xffff, 2, big);
        }
    }
    return out;
}

const QByteArray key = QByteArrayLiteral("Gtk/EnableAnimations");

} // namespace

TEST(DesktopMotion, ReadsTheIntegerSettingPastOthers)
{
    // The wanted entry comes last: it is found only if the string and the colour before it are
    // stepped over by their exact lengths.
    const QList<Setting> settings = {{Setting::string, "Net/ThemeName", 0, "Adwaita"},
                                     {Setting::colour, "Gtk/Colour", 0, {}},
                                     {Setting::integer, "Gtk/CursorThemeSize", 24, {}},
                                     {Setting::integer, key, 0, {}}};
    for (bool big : {false, true}) {
        // 0 is a real answer here and must differ from the nullopt of a missing name.
        EXPECT_EQ(DesktopMotion::xsettingsInteger(encode(settings, big), key), 0) << big;
        EXPECT_EQ(DesktopMotion::xsettingsInteger(encode(settings, big), "Gtk/CursorThemeSize"), 24) << big;
        EXPECT_EQ(DesktopMotion::xsettingsInteger(encode(settings, big), "Gtk/Other"), std::nullopt) << big;
    }
    // A string of that name is no answer.
    EXPECT_EQ(DesktopMotion::xsettingsInteger(encode({{Setting::string, key, 0, "0"}}), key), std::nullopt);
}

TEST(DesktopMotion, MalformedSettingsGiveNoAnswer)
{
    const QByteArray whole = encode({{Setting::string, "Net/ThemeName", 0, "Adwaita"}, {Setting::integer, key, 1, {}}});
    ASSERT_EQ(DesktopMotion::xsettingsInteger(whole, key), 1);
    // Cut anywhere before the value's end, the data says nothing.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_EQ(DesktopMotion::xsettingsInteger(whole.left(n), key), std::nullopt) << n;
    // A string claiming more bytes than there are, and an unknown type.
    QByteArray lying = encode({{Setting::string, "A", 0, "xy"}, {Setting::integer, key, 1, {}}});
    // 12 bytes of header, 4 for type and name length, 4 for "A" with its padding and 4 for the
    // last change lead to the string's length, whose 2 is overwritten.
    qToLittleEndian<quint32>(0x7fffffff, reinterpret_cast<uchar *>(lying.data()) + 12 + 4 + 4 + 4);
    EXPECT_EQ(DesktopMotion::xsettingsInteger(lying, key), std::nullopt);
    QByteArray unknown = whole;
    // Byte 12 is the type of the first entry. With an unknown type the length of its value is
    // unknown too, so the entry after it cannot be reached.
    unknown[12] = char(9);
    EXPECT_EQ(DesktopMotion::xsettingsInteger(unknown, key), std::nullopt);
}

namespace {

// Owns _XSETTINGS_S<screen> on the test's X server for its life and publishes `settings`.
class SettingsManager {
public:
    SettingsManager()
    {
        int screen = 0;
        m_c = xcb_connect(nullptr, &screen);
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        auto it = xcb_setup_roots_iterator(setup);
        // The setup lists the screens in order; this steps to the one the display name chose.
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        m_window = xcb_generate_id(m_c);
        // The window is never mapped. It exists to own the selection and to carry the property.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, it.data->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_selection = atom("_XSETTINGS_S" + QByteArray::number(screen));
        m_property = atom("_XSETTINGS_SETTINGS");
    }
    ~SettingsManager()
    {
        xcb_destroy_window(m_c, m_window);
        // The server has then dropped the window, and with it the ownership of the selection,
        // before the test asks again.
        sync();
        xcb_disconnect(m_c);
    }
    void publish(const QList<Setting> &settings)
    {
        const QByteArray data = encode(settings);
        // The property is written before the selection is taken, so whoever finds the owner also
        // finds its settings.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8, uint32_t(data.size()),
                            data.constData());
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        sync();
    }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        // The 0 has the server create the atom if it is not there yet.
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        // Replies are allocated by xcb and freed by the caller; freeing a null one does nothing.
        std::free(r);
        return a;
    }
    // Requests wait in a buffer and the server handles those of one connection in order. Once this
    // reply is here, everything sent before it has taken effect and other connections can see it.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t *m_c;
    xcb_window_t m_window;
    xcb_atom_t m_selection;
    xcb_atom_t m_property;
};

// Takes the override out of the environment for its lifetime and puts it back afterwards, so that
// a value set by whoever runs the tests does not decide them.
class EnvironmentAside {
public:
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether it
    // was set is kept separately. Both are read before the body unsets it.
    EnvironmentAside()
        : m_saved(qgetenv("MIRVELTA_REDUCE_MOTION")), m_was(qEnvironmentVariableIsSet("MIRVELTA_REDUCE_MOTION"))
    {
        qunsetenv("MIRVELTA_REDUCE_MOTION");
    }
    ~EnvironmentAside()
    {
        if (m_was)
            qputenv("MIRVELTA_REDUCE_MOTION", m_saved);
        else
            qunsetenv("MIRVELTA_REDUCE_MOTION");
    }

private:
    QByteArray m_saved;
    bool m_was;
};

} // namespace

TEST(DesktopMotion, FollowsTheDesktopsSwitchUnlessOverridden)
{
    EnvironmentAside aside;
    // Optional, so that the manager can appear and go away in the middle of the test.
    std::optional<SettingsManager> manager;
    EXPECT_EQ(DesktopMotion::animationsEnabled(), std::nullopt) << "no manager runs yet";
    // No answer from the desktop leaves motion on.
    EXPECT_FALSE(DesktopMotion::reduced());

    manager.emplace();
    manager->publish({{Setting::integer, key, 0, {}}});
    EXPECT_EQ(DesktopMotion::animationsEnabled(), false);
    EXPECT_TRUE(DesktopMotion::reduced());

    // Read afresh each time: switching animations back on counts at once.
    manager->publish({{Setting::string, "Net/ThemeName", 0, "Adwaita"}, {Setting::integer, key, 1, {}}});
    EXPECT_FALSE(DesktopMotion::reduced());

    // The override is tried against the desktop both ways: "1" while animations are on, then "0"
    // while they are off.
    qputenv("MIRVELTA_REDUCE_MOTION", "1");
    EXPECT_TRUE(DesktopMotion::reduced());
    manager->publish({{Setting::integer, key, 0, {}}});
    qputenv("MIRVELTA_REDUCE_MOTION", "0");
    EXPECT_FALSE(DesktopMotion::reduced());

    // A manager that publishes no such switch says nothing.
    qunsetenv("MIRVELTA_REDUCE_MOTION");
    manager->publish({{Setting::integer, "Gtk/CursorThemeSize", 24, {}}});
    EXPECT_EQ(DesktopMotion::animationsEnabled(), std::nullopt);
    // Destroys the manager's window, so the selection has no owner again.
    manager.reset();
    EXPECT_EQ(DesktopMotion::animationsEnabled(), std::nullopt) << "the manager went away";
}
