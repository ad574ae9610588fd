/*
 * Covers text formatting, the choice of interface language and the completeness of the translation
 * files. Language codes are mapped to supported languages, the user's choice is stored in the
 * settings, and a choice of system is resolved against a list of preferred codes. The last test
 * reads the program's sources and compares the keys used there with the .ts files, so changing a
 * text in the code means changing both files too.
 */
#include "Localization/Localization.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

// Arguments are taken in order unless the placeholder carries a position, as in %2$@. A
// placeholder without an argument becomes empty, %% gives one percent sign, and a lone % at the
// end is kept.
TEST(FormatText, Placeholders)
{
    const QLocale en("en");
    struct Case {
        const char *format;
        QVariantList args;
        const char *expected;
    } cases[] = {
        {"清除全部钉图（%ld）", {3}, "清除全部钉图（3）"},
        {"无法开启命令行访问：%@", {"boom"}, "无法开启命令行访问：boom"},
        {"%ld of %ld", {1, 12345}, "1 of 12345"}, // no group separators
        {"#%02X%02X%02X", {255, 8, 0}, "#FF0800"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"100%% %d", {7}, "100% 7"},
        {"%.1f×", {1.26}, "1.3×"},
        {"%@ missing %@", {"x"}, "x missing "},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatText(c.format, c.args, en), QString::fromUtf8(c.expected)) << c.format;
}

// Hong Kong, Taiwan and Cantonese codes lead to Traditional Chinese, and plain zh to the other
// Chinese. A region after en makes no difference, and unsupported or empty codes give no value.
TEST(AppLanguage, CodesMapByScript)
{
    struct Case {
        const char *code;
        std::optional<AppLanguage::Value> expected;
    } cases[] = {
        {"fr", std::nullopt},
        {"en-GB", AppLanguage::english},
        {"en", AppLanguage::english},
        {"zh-HK", AppLanguage::traditionalChinese},
        {"zh-TW", AppLanguage::traditionalChinese},
        {"zh", AppLanguage::chinese},
        {"zh-Hans", AppLanguage::chinese},
        {"zh-Hant", AppLanguage::traditionalChinese},
        {"yue", AppLanguage::traditionalChinese},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        auto got = AppLanguage::languageOf(c.code);
        // Stops before the values are compared, since reading an optional that is empty is
        // undefined.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.code;
        if (got) {
            EXPECT_EQ(AppLanguage::Value(*got), *c.expected) << c.code;
        }
    }
}

TEST(AppLanguage, StoredChoiceAndSystemResolution)
{
    using V = QVariantList;
    // A stored list naming no supported language counts as following the system, as do an empty
    // list and a missing value.
    EXPECT_EQ(AppLanguage::choiceFrom(V{"fr"}), AppLanguage::system);
    EXPECT_EQ(AppLanguage::choiceFrom(V{"en-GB"}), AppLanguage::english);
    EXPECT_EQ(AppLanguage::choiceFrom(V{"zh-HK", "en"}), AppLanguage::traditionalChinese);
    EXPECT_EQ(AppLanguage::choiceFrom(V{}), AppLanguage::system);
    EXPECT_EQ(AppLanguage::choiceFrom(QVariant("en")), AppLanguage::system); // a text, not a list
    EXPECT_EQ(AppLanguage::choiceFrom(QVariant()), AppLanguage::system);

    EXPECT_EQ(AppLanguage::resolvedFrom({"de-DE", "fr"}), AppLanguage::english);
    // The order of preference decides: de-DE is passed over as unsupported, then zh-TW wins
    // although en follows.
    EXPECT_EQ(AppLanguage::resolvedFrom({"de-DE", "zh-TW", "en"}), AppLanguage::traditionalChinese);
    // English is the fallback when nothing in the list matches.
    EXPECT_EQ(AppLanguage::resolvedFrom({}), AppLanguage::english);
    EXPECT_EQ(AppLanguage(AppLanguage::chinese).resolved(), AppLanguage::chinese);
    // The language in use is a resolved one, so code asking for it need not handle the system
    // choice.
    EXPECT_NE(AppLanguage::current(), AppLanguage::system);
    EXPECT_NE(AppLanguage::locale().name(), "system");
}

TEST(AppLanguage, CasesInOrderWithTheirRawValues)
{
    QStringList raw;
    for (AppLanguage language : AppLanguage::allCases()) {
        raw << language.rawValue();
        EXPECT_EQ(AppLanguage::fromRawValue(language.rawValue()), language);
    }
    // Both the order and the spelling are fixed here; the spelling is what the settings store.
    EXPECT_EQ(raw, QStringList({"system", "zh-Hans", "zh-Hant", "en"}));
    // Raw values match exactly, case included. Here zh is refused, although languageOf accepts it
    // as a language code.
    for (const char *other : {"", "english", "zh", "EN"})
        EXPECT_EQ(AppLanguage::fromRawValue(other), std::nullopt) << other;
}

TEST(AppLanguage, ChooseStoresAListOrRemovesTheKey)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    AppLanguage::choose(AppLanguage::traditionalChinese);
    EXPECT_EQ(Settings::open()->value("interfaceLanguages"), QVariant(QVariantList{"zh-Hant"}));
    EXPECT_EQ(AppLanguage::choice(), AppLanguage::traditionalChinese);
    AppLanguage::choose(AppLanguage::system);
    // Following the system is stored as the absence of the key, not as a value of its own.
    EXPECT_FALSE(Settings::open()->contains("interfaceLanguages"));
    EXPECT_EQ(AppLanguage::choice(), AppLanguage::system);
}

// Qt's own dialogs speak the interface language: their button texts come from Qt's translations.
TEST(AppLanguage, InstallBringsQtsOwnTexts)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    const struct {
        AppLanguage language;
        const char *cancel;
    } cases[] = {
        {AppLanguage::chinese, "取消"}, {AppLanguage::traditionalChinese, "取消"}, {AppLanguage::english, "Cancel"}};
    for (const auto &c : cases) {
        AppLanguage::choose(c.language);
        AppLanguage::install();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel))
            << c.language.rawValue().toStdString();
        // The installed translators are children of the application. They are removed after each
        // round, because a Chinese one left behind could still answer in the English round, where
        // the expected text is the untranslated source.
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    // Puts the choice back to following the system after the rounds.
    AppLanguage::choose(AppLanguage::system);
}

// The shell script polls with kill -0, which sends no signal and just tests whether process 42
// still exists. The path is the argument after the script, which the shell exposes as $0, so its
// spaces are never parsed as script text.
TEST(AppLanguage, ReopenPassesThePathAsAnArgument)
{
    const QStringList args = AppLanguage::reopenArguments(42, "/opt/My Apps/Mirvelta");
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], "-c");
    EXPECT_TRUE(args[1].startsWith("while kill -0 42 2>/dev/null; do sleep 0.1; done;"));
    EXPECT_FALSE(args[1].contains("My Apps"));
    EXPECT_EQ(args[2], "/opt/My Apps/Mirvelta");
}

namespace {

// Reads a .ts file into a map from source text to translation. A source comes before its
// translation, so the last one seen is the key. A file that cannot be opened gives an empty map,
// which the caller asserts against.
QMap<QString, QString> loadTranslations(const QString &path)
{
    QMap<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"source")
            source = xml.readElementText();
        else if (xml.isStartElement() && xml.name() == u"translation")
            table.insert(source, xml.readElementText());
    }
    return table;
}

// Lists the placeholder types in argument order, so that a translation may reorder them. "%2$ld
// %1$@" gives "@", "d", the same as "%@ %ld", while "%ld %@" gives "d", "@" and would differ.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(%(?:(\d+)\$)?[-0+ ]*\d*(?:\.\d+)?(?:ll|l|h|z|q)?([@sdiufxX]))"));
    QStringList found;
    auto it = re.globalMatch(text);
    int next = 1;
    QMap<int, QString> byPosition;
    while (it.hasNext()) {
        const auto m = it.next();
        // Placeholders without a position take the next number in turn; explicit positions do not
        // advance that count.
        const int pos = m.captured(1).isEmpty() ? next++ : m.captured(1).toInt();
        QString type = m.captured(2);
        // Spellings that take the same kind of argument are made equal, so %s may stand for %@ and
        // %u for %d.
        if (type == "s")
            type = "@";
        if (type == "i" || type == "u")
            type = "d";
        byPosition.insert(pos, type);
    }
    // The map is sorted by position, which puts the types in argument order.
    return byPosition.values();
}

} // namespace

TEST(Translations, EveryKeyInTheCodeHasBothTranslationsWithTheSamePlaceholders)
{
    const QString root = QStringLiteral(MIRVELTA_SOURCE_DIR);
    const auto hant = loadTranslations(root + "/Resources/translations/Mirvelta_zh_Hant.ts");
    const auto en = loadTranslations(root + "/Resources/translations/Mirvelta_en.ts");
    // Guards against an unreadable file, which would otherwise show up as every key missing.
    ASSERT_FALSE(hant.isEmpty());
    ASSERT_FALSE(en.isEmpty());

    // Adjacent literals make one key, as the compiler joins them.
    static const QRegularExpression call(QStringLiteral(R"(\bLK?\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))"));
    // Matches the closing quote of one literal, the space between and the opening quote of the
    // next. Removing it turns "清除" "全部" into 清除全部.
    static const QRegularExpression seam(QStringLiteral(R"("\s*")"));
    QSet<QString> used;
    for (const char *dir : {"MirveltaCore", "Platform", "Mirvelta"}) {
        QDirIterator files(root + "/" + QString::fromUtf8(dir), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            auto it = call.globalMatch(text);
            while (it.hasNext()) {
                QString key = it.next().captured(1).trimmed();
                // The outer quotes go first, then the seams, so that what is left is the text
                // between them.
                key = key.mid(1, key.size() - 2).remove(seam);
                // Undoes the escapes for newline and quote, since the .ts files hold the real
                // characters.
                key.replace("\\n", "\n").replace("\\\"", "\"");
                // Chinese text, or Chinese punctuation such as the list separators.
                if (key.contains(QRegularExpression("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]")))
                    used.insert(key);
            }
        }
    }
    // Without keys the loop below would check nothing and pass.
    ASSERT_FALSE(used.isEmpty());
    for (const QString &key : used) {
        for (const auto *table : {&hant, &en}) {
            ASSERT_TRUE(table->contains(key)) << "missing translation: " << key.toStdString();
            const QString translation = table->value(key);
            EXPECT_FALSE(translation.isEmpty()) << key.toStdString();
            // Both texts are filled from the same arguments, so a placeholder of another type or
            // number would format them wrongly.
            EXPECT_EQ(placeholders(translation), placeholders(key)) << key.toStdString();
        }
    }
    // The reverse check: a key removed from the code must leave this table too. A key counts as
    // used when it appears as a literal inside L( or LK( and contains Chinese characters or
    // punctuation.
    for (const QString &key : hant.keys())
        EXPECT_TRUE(used.contains(key)) << "unused translation: " << key.toStdString();
}
