/*
 * Answers what a key types, and which key gives a keysym, from a compiled libxkbcommon map. Each
 * object owns one reference to the map and does not change after construction; another layout
 * means a new object sharing the same map. Characters are derived from keysym(), so both follow
 * the same layout and keypad rules. The current map is one shared pointer that setCurrent
 * replaces, while holders of the previous one keep it alive.
 */
#include "Shortcuts/Keymap.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <xkbcommon/xkbcommon.h>

namespace {

// Returns a reference so that setCurrent can assign through it. The pointer starts out null and
// has no lock.
std::shared_ptr<const Keymap> &currentKeymap()
{
    static std::shared_ptr<const Keymap> keymap;
    return keymap;
}

// XK_KP_Space .. XK_KP_9, XK_KP_Equal.
bool isKeypadKeysym(xkb_keysym_t sym) { return sym >= 0xff80 && sym <= 0xffbd; }
bool isPrintable(char32_t c) { return c >= 0x20 && c != 0x7f; }

} // namespace

// Takes over a reference the caller already holds, without adding one; the destructor gives it
// back.
Keymap::Keymap(xkb_keymap *keymap, quint32 layout) : m_keymap(keymap), m_layout(layout) {}

Keymap::~Keymap() { xkb_keymap_unref(m_keymap); }

std::shared_ptr<const Keymap> Keymap::fromNames(const QString &layout, const QString &variant, const QString &model,
                                                const QString &rules)
{
    // Keeps the XKB_DEFAULT_ environment variables from changing the result.
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) {
        qCWarning(lcPlatform) << "no keyboard-map context";
        return nullptr;
    }
    // These arrays must outlive the compile call, because names only points into them.
    const QByteArray r = rules.toUtf8(), m = model.toUtf8(), l = layout.toUtf8(), v = variant.toUtf8();
    const xkb_rule_names names{r.constData(), m.constData(), l.constData(), v.constData(), nullptr};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The compiled map holds its own reference to the context, so this one can go whether or not
    // compiling succeeded.
    xkb_context_unref(context);
    if (!keymap) {
        qCWarning(lcPlatform) << "no keyboard map for layout" << layout << variant;
        return nullptr;
    }
    return std::shared_ptr<const Keymap>(new Keymap(keymap, 0));
}

std::shared_ptr<const Keymap> Keymap::adopt(xkb_keymap *keymap, quint32 layout)
{
    if (!keymap)
        return nullptr;
    // The extra reference balances the destructor's unref and leaves the caller's own untouched.
    return std::shared_ptr<const Keymap>(new Keymap(xkb_keymap_ref(keymap), layout));
}

std::shared_ptr<const Keymap> Keymap::withLayout(quint32 layout) const { return adopt(m_keymap, layout); }

std::optional<quint32> Keymap::keyOfKeysym(quint32 keysym) const
{
    if (const std::optional<quint32> key = keyOfKeysymIn(keysym, m_layout))
        return key;
    // A grab holds a key in every layout: one whose keysym only another layout has still works.
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(m_keymap);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        if (layout == m_layout)
            continue;
        if (const std::optional<quint32> key = keyOfKeysymIn(keysym, layout))
            return key;
    }
    return std::nullopt;
}

std::optional<quint32> Keymap::keyOfKeysymIn(quint32 keysym, quint32 layoutIndex) const
{
    // The best match so far, as level and key code. A later key replaces it only at a strictly
    // lower level, so ties go to the lower key code: a match on key 20 at level 1 loses to key 30
    // at level 0, which no later key can displace.
    std::optional<std::pair<xkb_level_index_t, quint32>> best;
    const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap); key <= last; ++key) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(m_keymap, key);
        if (layouts == 0)
            continue;
        const xkb_layout_index_t layout = layoutIndex % layouts;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, key, layout);
        for (xkb_level_index_t level = 0; level < levels && (!best || level < best->first); ++level) {
            const xkb_keysym_t *syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(m_keymap, key, layout, level, &syms);
            // A zero or negative count is treated as an empty list, so the search ends at once and
            // the next level is tried.
            if (std::find(syms, syms + std::max(count, 0), keysym) == syms + std::max(count, 0))
                continue;
            best = {level, key};
            break;
        }
    }
    if (!best)
        return std::nullopt;
    return best->second;
}

quint32 Keymap::keysym(quint32 keycode) const
{
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(m_keymap, keycode);
    if (layouts == 0)
        return XKB_KEY_NoSymbol;
    // A key with fewer layouts than the active one wraps round, as the server's default does.
    const xkb_layout_index_t layout = m_layout % layouts;
    const xkb_keysym_t *syms = nullptr;
    // Level 0 is the key with no modifier. A key giving several keysyms there has no single answer
    // and counts as none.
    if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, layout, 0, &syms) != 1)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t sym = syms[0];
    if (!isKeypadKeysym(sym) || isPrintable(xkb_keysym_to_utf32(sym)))
        return sym;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, keycode, layout);
    // Looks for the NumLock meaning: a key with KP_Home at level 0 and KP_7 at level 1 gives KP_7.
    // KP_Enter is not printable and normally finds nothing here, so it comes back as itself.
    for (xkb_level_index_t level = 1; level < levels; ++level) {
        if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, layout, level, &syms) != 1)
            continue;
        if (isKeypadKeysym(syms[0]) && isPrintable(xkb_keysym_to_utf32(syms[0])))
            return syms[0];
    }
    return sym;
}

QString Keymap::characters(quint32 keycode) const
{
    // Zero means the keysym has no character. Return does have one, U+000D, so its result is not
    // empty.
    const char32_t c = xkb_keysym_to_utf32(keysym(keycode));
    if (c == 0)
        return {};
    return QString::fromUcs4(&c, 1);
}

std::shared_ptr<const Keymap> Keymap::current() { return currentKeymap(); }

void Keymap::setCurrent(std::shared_ptr<const Keymap> keymap) { currentKeymap() = std::move(keymap); }
