/*
 * Lists the editor commands in one card, each with its symbol, its title and either a key picker
 * or a fixed key. A choice in a picker goes to the controller, and its editorKeysChanged signal
 * brings the page back to refresh(), which selects the current key in each picker. That round trip
 * matters because setting one key can change another command's key too, when the two are swapped.
 */
#include "Settings/EditorKeysPage.h"

#include "Common/ShotStyle.h"
#include "Glass/GlassCard.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Settings/ShrinkingLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace SettingsViews;

EditorKeysPage::EditorKeysPage(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent), m_host(host), m_settings(settings)
{
    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);
    auto *reset = new QPushButton(L("恢复默认"));
    reset->setObjectName(QStringLiteral("resetEditorKeys"));
    reset->setToolTip(L("恢复截图编辑时的单键快捷键"));
    GlassStyle::glassButton(reset);
    connect(reset, &QPushButton::clicked, this, [this] { m_settings.resetEditorKeys(); });

    // One column: beside a second one, the titles are cut in every language at the window's
    // smallest width.
    page->addWidget(section(sectionHeading(L("截图编辑快捷键"), QStringLiteral("pencil-line"), reset),
                            column(EditorCommand::allCases())));
    const QString hintText = L("框选截图后按这些键即可切换工具或完成截图，无需按修饰键。若选择的按键已被占用，两项会互"
                               "换。画图时按住 Shift 可画正方形、正圆或 45° 线条；输入文字时按 Alt+Enter 换行。");
    QLabel *hint = text(hintText, 11.5, true);
    hint->setContentsMargins(GlassCard::shadowMargin, 0, GlassCard::shadowMargin, 0);
    page->addWidget(hint);
    page->addStretch(1);
    connect(&settings, &SettingsController::editorKeysChanged, this, &EditorKeysPage::refresh);
    refresh();
}

// Builds the rows and, as a side effect, appends each picker to m_pickers. The constructor calls
// it once; another call would add further entries for refresh() to update.
QWidget *EditorKeysPage::column(const QList<EditorCommand> &commands)
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const EditorCommand command = commands[i];
        // The divider goes before each row but the first, so three commands get two dividers and
        // none hangs at the end of the card.
        if (i >= 1)
            rows->addWidget(divider(10));
        auto *row = new QWidget;
        row->setFixedHeight(36);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 0, 12, 0);
        h->setSpacing(8);
        QColor accent = ShotStyle::mint();
        accent.setAlphaF(0.9f);
        h->addWidget(symbol(command.symbol(), 14, 18, accent));
        auto *title = new ShrinkingLabel(command.title(), ShotStyle::font(12.5, QFont::Normal));
        title->setObjectName(QStringLiteral("title-") + command.rawValue());
        h->addWidget(title, 1);
        h->addSpacing(4);
        QWidget *control;
        // Whether a command can be rebound is decided here, once, by its presence in the key map.
        // refresh() changes only the selection and never turns a label into a picker.
        if (m_host.editorKeys().contains(command)) {
            auto *picker = new QComboBox;
            picker->setObjectName(QStringLiteral("key-") + command.rawValue());
            picker->setAccessibleName(L("%@快捷键", command.title()));
            for (const EditorKey &key : EditorKey::options())
                picker->addItem(key.display(), key.rawValue());
            // activated is emitted for a choice by the user, not for setCurrentIndex, so refresh()
            // cannot trigger a rebinding here. The command is captured by value, as the loop
            // variable is gone by the time the slot runs.
            connect(picker, &QComboBox::activated, this, [this, picker, command](int index) {
                if (const std::optional<EditorKey> key = EditorKey::fromStored(picker->itemData(index).toString()))
                    m_settings.setEditorKey(*key, command);
            });
            m_pickers.append({command, picker});
            control = picker;
        } else {
            // A command with neither an entry in the map nor a fixed shortcut ends up with an
            // empty label.
            const QString fixed = command.fixedShortcut().value_or(QString());
            auto *label = new KeyLabel(fixed, 13.5);
            label->setObjectName(QStringLiteral("key-") + command.rawValue());
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, secondary(label));
            label->setPalette(p);
            label->setAlignment(Qt::AlignCenter);
            label->setAccessibleName(L("%@快捷键 %@", command.title(), fixed));
            control = label;
        }
        // Pickers and labels get the same width, so the keys line up at the right edge and the
        // titles share what is left.
        control->setFixedWidth(72);
        h->addWidget(control);
        rows->addWidget(row);
    }
    return card;
}

void EditorKeysPage::refresh()
{
    const EditorKeyMap &keys = m_host.editorKeys();
    for (const auto &[command, picker] : std::as_const(m_pickers)) {
        const QSignalBlocker block(picker);
        // The fallback is evaluated even when the map holds the command, so each command with a
        // picker needs a default key. A key that is not among the options gives index -1, which
        // leaves the picker blank.
        picker->setCurrentIndex(picker->findData(keys.value(command, *command.defaultKey()).rawValue()));
    }
}
