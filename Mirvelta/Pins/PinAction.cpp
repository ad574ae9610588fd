/*
 * Defines how each pin command looks and in what order the commands appear, and builds their
 * buttons. look() is the single source of symbol, label, key caps and role, and button() draws on
 * it for both the widget and its hover hint. The bar groups and the ring order hold the same eight
 * actions, so a new action needs an entry in both as well as a case in look().
 */
#include "Pins/PinAction.h"

#include "Localization/Localization.h"

#include <QPointer>

namespace PinActions {

Look look(PinAction action)
{
    using Role = ToolbarButton::Role;
    const auto make = [](const char *symbol, const QString &label, QStringList keys, Role role = Role::plain) {
        return Look{QString::fromLatin1(symbol), ToolbarHint{label, std::move(keys)}, role};
    };
    switch (action) {
    case PinAction::edit: return make("pencil-line", L("编辑"), {QStringLiteral("Ctrl+E")});
    case PinAction::copy: return make("copy", L("拷贝"), {QStringLiteral("Ctrl+C")});
    case PinAction::saveAs: return make("save-all", L("另存为…"), {QStringLiteral("Ctrl+Shift+S")});
    case PinAction::actualSize: return make("search", L("恢复原始大小"), {QStringLiteral("Ctrl+0")});
    case PinAction::arrangeRows: return make("columns-2", L("横向整理钉图"), {});
    case PinAction::arrangeColumns: return make("rows-2", L("纵向整理钉图"), {});
    case PinAction::close: return make("x", L("关闭钉图"), {QStringLiteral("Esc")}, Role::destructive);
    case PinAction::save: return make("square-arrow-down", L("保存并关闭"), {QStringLiteral("Ctrl+S")}, Role::primary);
    }
    // Only a value outside the enumerators gets here and yields an empty look.
    return {};
}

QList<QList<PinAction>> barGroups()
{
    return {{PinAction::edit},
            {PinAction::copy, PinAction::saveAs, PinAction::actualSize},
            {PinAction::arrangeRows, PinAction::arrangeColumns},
            {PinAction::close, PinAction::save}};
}

QList<PinAction> ringOrder()
{
    return {PinAction::edit,       PinAction::copy,        PinAction::save,           PinAction::saveAs,
            PinAction::actualSize, PinAction::arrangeRows, PinAction::arrangeColumns, PinAction::close};
}

ToolbarButton *button(PinAction action, std::function<void(std::optional<ToolbarHint>, QRectF)> onHover,
                      QWidget *parent)
{
    const Look l = look(action);
    auto *b = new ToolbarButton(l.symbol, l.hint.title, l.role, parent);
    // Gives assistive tools the key caps; an action without keys gets no description.
    if (!l.hint.keys.isEmpty())
        b->setAccessibleDescription(l.hint.keys.join(QStringLiteral(" / ")));
    QPointer<ToolbarButton> weak(b);
    // The hint is copied into the callback because the local look ends with this function. The
    // rectangle is worked out at each call, so it follows a button that has moved, and it is
    // passed on leaving too, with no hint.
    b->onHover = [weak, hint = l.hint, onHover = std::move(onHover)](bool inside) {
        if (weak && onHover)
            onHover(inside ? std::optional(hint) : std::nullopt,
                    QRectF(weak->mapToGlobal(QPoint(0, 0)), QSizeF(weak->size())));
    };
    return b;
}

} // namespace PinActions
