#pragma once

#include "Shortcuts/EditorKey.h"

#include <optional>
#include <QList>
#include <QMap>
#include <QString>

// The commands every annotation editor offers; sixteen of them can be given a single key.
class EditorCommand {
public:
    // In this order; the first nine are the drawing tools.
    enum Value {
        rectangle,
        ellipse,
        line,
        arrow,
        pencil,
        mosaic,
        text,
        step,
        highlight,
        pin,
        undo,
        ocr,
        scroll,
        deviceFrame,
        background,
        cancel,
        saveFile,
        copy,
        copyCommand,
        saveAs,
    };

    EditorCommand(Value v) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<EditorCommand> allCases();
    // The commands that have a single key, in case order.
    static QList<EditorCommand> configurable();
    static std::optional<EditorCommand> fromRawValue(const QString &raw);

    // The case name: the command's identity, also in toolbars and in the stored bindings.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // The name of the command's icon in the symbol set.
    QString symbol() const;
    // The key an editor handles itself, which cannot be changed.
    std::optional<QString> fixedShortcut() const;
    std::optional<EditorKey> defaultKey() const;
    static QMap<EditorCommand, EditorKey> defaultKeys();

private:
    Value m_value;
};

using EditorKeyMap = QMap<EditorCommand, EditorKey>;
