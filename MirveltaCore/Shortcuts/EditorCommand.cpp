/*
 * Describes the editor's commands through one table, indexed by the command's value, that holds
 * its stored name, symbol and default key. A command has either a default key, which makes it
 * configurable, or a fixed shortcut. defaultKeys builds its map from the configurable ones, while
 * title and fixedShortcut use switches that must be kept in step with the table.
 */
#include "Shortcuts/EditorCommand.h"

#include "Localization/Localization.h"

#include <QKeySequence>

namespace {

struct CommandRow {
    // fromRawValue searches for this exact text, so after a change here the old spelling is no
    // longer found.
    const char *rawValue;
    const char *symbol;
    const char *defaultKey; // empty when the command has none
};

// In case order.
constexpr CommandRow rows[] = {
    {"rectangle", "square", "1"},
    {"ellipse", "circle", "2"},
    {"line", "slash", "3"},
    {"arrow", "arrow-up-right", "4"},
    {"pencil", "pencil", "5"},
    {"mosaic", "grid-3x3", "6"},
    {"text", "text-cursor", "7"},
    {"step", "list-ordered", "8"},
    {"highlight", "highlighter", "9"},
    {"pin", "pin", "T"},
    {"undo", "undo-2", ""},
    {"ocr", "scan-text", "O"},
    {"scroll", "arrow-down-up", "S"},
    {"deviceFrame", "laptop", "F"},
    {"background", "image", "B"},
    {"cancel", "x", ""},
    {"saveFile", "square-arrow-down", "space"},
    {"copy", "check", "return"},
    {"copyCommand", "copy", ""},
    {"saveAs", "file-down", ""},
};

// Checks only the number of rows. Two swapped rows would still compile and give each command the
// other's name, symbol and key.
static_assert(std::size(rows) == EditorCommand::saveAs + 1);

} // namespace

QList<EditorCommand> EditorCommand::allCases()
{
    QList<EditorCommand> all;
    // Relies on the values running without gaps from rectangle to saveAs, the last one.
    for (int v = rectangle; v <= saveAs; ++v)
        all.append(Value(v));
    return all;
}

QList<EditorCommand> EditorCommand::configurable()
{
    QList<EditorCommand> commands;
    for (EditorCommand c : allCases()) {
        if (c.defaultKey())
            commands.append(c);
    }
    return commands;
}

std::optional<EditorCommand> EditorCommand::fromRawValue(const QString &raw)
{
    // The comparison is case-sensitive, and an unknown name gives nullopt rather than a default
    // command.
    for (EditorCommand c : allCases()) {
        if (c.rawValue() == raw)
            return c;
    }
    return std::nullopt;
}

// The index is not checked, so m_value must be one of the values from rectangle to saveAs.
QString EditorCommand::rawValue() const { return QString::fromLatin1(rows[m_value].rawValue); }

QString EditorCommand::symbol() const { return QString::fromLatin1(rows[m_value].symbol); }

QString EditorCommand::title() const
{
    switch (m_value) {
    case rectangle: return L("矩形");
    case ellipse: return L("椭圆");
    case line: return L("直线");
    case arrow: return L("箭头");
    case pencil: return L("铅笔");
    case mosaic: return L("打码");
    case text: return L("文本");
    case step: return L("步骤标注");
    case highlight: return L("高亮");
    case pin: return L("钉图");
    case undo: return L("撤销");
    case ocr: return L("识别文字");
    case scroll: return L("长截图");
    case deviceFrame: return L("带壳截图");
    case background: return L("截图背景");
    case cancel: return L("取消");
    case saveFile: return L("保存为文件");
    case copy: return L("保存至剪贴板");
    case copyCommand: return L("拷贝");
    case saveAs: return L("另存为…");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

std::optional<QString> EditorCommand::fixedShortcut() const
{
    QKeySequence key;
    // These four are the rows with no default key; giving one of them a key in the table would
    // make it both fixed and configurable.
    switch (m_value) {
    case undo: key = QKeySequence(Qt::CTRL | Qt::Key_Z); break;
    case cancel: key = QKeySequence(Qt::Key_Escape); break;
    case copyCommand: key = QKeySequence(Qt::CTRL | Qt::Key_C); break;
    case saveAs: key = QKeySequence(Qt::CTRL | Qt::Key_S); break;
    default: return std::nullopt;
    }
    // NativeText spells the keys the way the platform shows them, so this text is for display.
    return key.toString(QKeySequence::NativeText);
}

std::optional<EditorKey> EditorCommand::defaultKey() const
{
    return EditorKey::fromStored(QString::fromLatin1(rows[m_value].defaultKey));
}

EditorKeyMap EditorCommand::defaultKeys()
{
    EditorKeyMap keys;
    for (EditorCommand c : configurable())
        keys.insert(c, *c.defaultKey());
    return keys;
}
