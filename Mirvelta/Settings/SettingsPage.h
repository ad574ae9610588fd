#pragma once

#include <QList>
#include <QString>

// The settings window's pages, in sidebar order; the controller holds the selected one as its
// raw value.
class SettingsPage {
public:
    enum Value { general = 0, shortcuts = 1, editing = 2, beautify = 3, commands = 4 };

    SettingsPage(Value v) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<SettingsPage> allCases() { return {general, shortcuts, editing, beautify, commands}; }
    // Any value that names no page selects the general page.
    static SettingsPage fromIndex(int raw);
    QString title() const;
    QString symbol() const;

private:
    Value m_value;
};
