#pragma once

#include <functional>
#include <optional>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Marks a Simplified-Chinese key that is looked up later through L(); tools/update-translations and
// the translation test find these as well as L("...") calls.
#define LK(text) text

// The interface text for a Simplified-Chinese key in the running language; the key itself when the
// table has no entry.
QString L(const char *key);
QString L(const QString &key);

// printf-style formatting of an already looked-up text: %@ %s (text), %d %i %ld %lld %u %lu (whole
// numbers), %f %.Nf, %x %X with width and zero padding, %n$ positions and %%. Numbers are written
// in `locale` without group separators.
QString formatText(const QString &format, const QVariantList &args, const QLocale &locale);

// L(_:_:): looks the key up like L() and fills its placeholders in the interface locale.
QString formatLocalized(const char *key, const QVariantList &args);

template <typename... Args> QString L(const char *key, Args &&...args)
{
    return formatLocalized(key, QVariantList{QVariant::fromValue(args)...});
}

// The interface language: the user's choice, the language the running app shows, and the switch,
// which takes effect after a relaunch.
class AppLanguage {
    Q_GADGET
public:
    // In the order the settings list them.
    enum Value { system, chinese, traditionalChinese, english };
    Q_ENUM(Value)

    AppLanguage(Value v = system) : m_value(v) {}
    operator Value() const { return m_value; }

    static QList<AppLanguage> allCases();
    static std::optional<AppLanguage> fromRawValue(const QString &raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

    // The language this choice shows after a relaunch; `system` follows the system's UI languages.
    AppLanguage resolved() const;
    static AppLanguage resolvedFrom(const QStringList &systemLanguages);

    // The language the running app shows: fixed at start by install(), never `system`.
    static AppLanguage current();
    static QLocale locale();
    // The user's stored choice ("interfaceLanguages" in the settings, a list holding one language
    // code); `system` when absent or unusable.
    static AppLanguage choice();
    static AppLanguage choiceFrom(const QVariant &stored);
    static void choose(AppLanguage language);

    // Maps a language code by its likely script: zh-Hant/yue-Hant, zh-Hans/yue-Hans, en.
    static std::optional<AppLanguage> languageOf(const QString &code);

    // Picks the running language (choice, else the system's) and loads its translation table;
    // returns the installed translator (owned by the application), none for Simplified Chinese.
    static class QTranslator *install();

    // Quit-and-reopen: the flag is read by openAgainAfterQuitting() when the app ends.
    static bool relaunchRequested;
    // `terminate` is the app's quit path, which may still refuse (and then clears the flag). The
    // app opens again from `executable`, by default the running one.
    static void relaunch(const std::function<void()> &terminate, const QString &executable = {});
    static void openAgainAfterQuitting();
    // The reopen command: waits for `pid` to end, then starts `executable` again.
    static QStringList reopenArguments(qint64 pid, const QString &executable);

private:
    Value m_value;
};
