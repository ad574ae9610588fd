/*
 * Translates the editors' symbol names into the icon set's names through one fixed hash, and
 * passes a name it does not hold through unchanged.
 */
#include "Editor/EditorSymbols.h"

#include <QHash>

QString EditorSymbols::iconName(const QString &symbol)
{
    // Built on the first call and then kept for the life of the program; C++ makes that first
    // initialisation thread-safe, and the table is only read after it. Keys match exactly, so a
    // difference in case or a missing dot counts as an unknown name.
    static const QHash<QString, QString> table{
        {QStringLiteral("square"), QStringLiteral("square")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("line.diagonal"), QStringLiteral("slash")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("arrow-up-right")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("checkerboard.rectangle"), QStringLiteral("grid-3x3")},
        {QStringLiteral("text.cursor"), QStringLiteral("type")},
        {QStringLiteral("1.circle"), QStringLiteral("list-ordered")},
        {QStringLiteral("rectangle.inset.filled"), QStringLiteral("highlighter")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo-2")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scan-text")},
        {QStringLiteral("arrow.up.and.down.square"), QStringLiteral("arrow-up-down")},
        {QStringLiteral("laptopcomputer"), QStringLiteral("laptop")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("image")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("square-arrow-down")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("copy")},
        {QStringLiteral("square.and.arrow.down.on.square"), QStringLiteral("save-all")},
        {QStringLiteral("hand.raised"), QStringLiteral("hand")},
        {QStringLiteral("cursorarrow"), QStringLiteral("mouse-pointer")},
        {QStringLiteral("pencil.and.scribble"), QStringLiteral("pencil-line")},
        {QStringLiteral("1.magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("columns-2")},
        {QStringLiteral("rectangle.split.1x2"), QStringLiteral("rows-2")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("circle-alert")},
    };
    // The second argument is the result for a missing key: "arrow.up.right" gives
    // "arrow-up-right", while an unlisted "star" comes back as "star". No icon name in the right
    // column is also a key with a different target, so translating a name twice gives the same
    // result as once.
    return table.value(symbol, symbol);
}
