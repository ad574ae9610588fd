/*
 * Turns a raw page number into a page, and a page into its localized title and the name of its
 * symbol.
 */
#include "Settings/SettingsPage.h"

#include "Localization/Localization.h"

SettingsPage SettingsPage::fromIndex(int raw)
{
    // The range test relies on the values running without gaps from general to commands: 4 gives
    // commands, while 5 or -1 gives general.
    return raw >= general && raw <= commands ? SettingsPage(Value(raw)) : SettingsPage(general);
}

QString SettingsPage::title() const
{
    switch (m_value) {
    case general: return L("通用");
    case shortcuts: return L("快捷键");
    case editing: return L("截图编辑");
    case beautify: return L("美化");
    case commands: return L("命令行与 AI");
    }
    return {};
}

QString SettingsPage::symbol() const
{
    switch (m_value) {
    case general: return QStringLiteral("settings");
    case shortcuts: return QStringLiteral("keyboard");
    case editing: return QStringLiteral("pencil-line");
    case beautify: return QStringLiteral("sparkles");
    case commands: return QStringLiteral("terminal");
    }
    return {};
}
