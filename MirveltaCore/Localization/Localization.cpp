/*
 * Looks up interface texts, formats values into them and manages the language choice behind both.
 * A stored choice is resolved to one of three concrete languages; install() freezes that result in
 * two file-level variables and loads the matching tables into the application, where L() finds
 * them. formatLocalized() joins a lookup to formatText(), so words and numbers follow the same
 * language. choose() only stores a new choice. To show it, relaunch() records what to start and
 * runs the quit path, then openAgainAfterQuitting() leaves a shell waiting for this process to
 * end.
 */
#include "Localization/Localization.h"

#include "Settings/Settings.h"

#include "Logging/Logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QTranslator>

namespace {

// Must equal the context name inside the .qm tables: with another name translate() finds no entry
// and returns the key itself.
constexpr const char *context = "Mirvelta";
constexpr const char *languagesKey = "interfaceLanguages";

// Until install() raises the flag this value means nothing, and current() does not return it.
AppLanguage runningLanguage = AppLanguage::english;
bool runningLanguageSet = false;

} // namespace

QString L(const char *key) { return QCoreApplication::translate(context, key); }

// The temporary UTF-8 bytes live until the whole expression ends, so the pointer stays valid
// during the lookup.
QString L(const QString &key) { return L(key.toUtf8().constData()); }

// Walks the format once, copying plain text and replacing each placeholder. Positioned
// placeholders do not advance the running argument counter: "%2$@ %@" with (a, b) gives "b a". An
// argument that is not there becomes an invalid QVariant, which prints as empty text for %@ and as
// 0 for %d.
QString formatText(const QString &format, const QVariantList &args, const QLocale &interfaceLocale)
{
    QLocale locale = interfaceLocale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString out;
    out.reserve(format.size() + 16);
    int nextArg = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // j scans ahead while i stays on the percent sign, so an unfinished or unknown placeholder
        // can be copied whole from i.
        qsizetype j = i + 1;
        if (j < n && format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        // %n$ position
        int position = -1;
        {
            // Digits are a position only if a dollar sign follows. Otherwise j has not moved and
            // they are read again as flags and width: "%2$d" gives index 1, "%05d" gives zero
            // padding and width 5.
            qsizetype k = j;
            int num = 0;
            while (k < n && format[k].isDigit())
                num = num * 10 + format[k++].digitValue();
            if (k > j && k < n && format[k] == u'$') {
                position = num - 1;
                j = k + 1;
            }
        }
        bool zeroPad = false, leftAlign = false;
        while (j < n && (format[j] == u'0' || format[j] == u'-' || format[j] == u'+' || format[j] == u' ')) {
            if (format[j] == u'0')
                zeroPad = true;
            if (format[j] == u'-')
                leftAlign = true;
            ++j;
        }
        int width = 0;
        while (j < n && format[j].isDigit())
            width = width * 10 + format[j++].digitValue();
        // -1 means no precision was written, so %f uses 6 decimals; a bare dot, as in "%.f", means
        // 0.
        int precision = -1;
        if (j < n && format[j] == u'.') {
            ++j;
            precision = 0;
            while (j < n && format[j].isDigit())
                precision = precision * 10 + format[j++].digitValue();
        }
        // Length modifiers are skipped because whole numbers are read from the QVariant as 64-bit
        // values anyway.
        while (j < n && (format[j] == u'l' || format[j] == u'h' || format[j] == u'z' || format[j] == u'q'))
            ++j;
        // The text ended inside a placeholder, so the rest is kept as written: "50%" stays "50%".
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        const QChar conv = format[j];
        // An unpositioned placeholder takes an argument even when its conversion is unknown: "%y
        // %d" with (1, 2) gives "%y 2".
        const int argIndex = position >= 0 ? position : nextArg++;
        const QVariant arg = argIndex >= 0 && argIndex < args.size() ? args[argIndex] : QVariant();
        QString piece;
        switch (conv.unicode()) {
        case '@':
        case 's': piece = arg.toString(); break;
        case 'd':
        case 'i': piece = locale.toString(arg.toLongLong()); break;
        case 'u': piece = locale.toString(arg.toULongLong()); break;
        case 'f': piece = locale.toString(arg.toDouble(), 'f', precision < 0 ? 6 : precision); break;
        case 'x': piece = QString::number(arg.toULongLong(), 16); break;
        case 'X': piece = QString::number(arg.toULongLong(), 16).toUpper(); break;
        default:
            // Unknown conversion: keep it as written.
            piece = format.mid(i, j - i + 1);
            break;
        }
        if (piece.size() < width) {
            // Zeros pad numbers only, and left alignment overrides them. The minus sign is kept in
            // front of the zeros: -42 with "%05d" becomes "-0042", not "00-42".
            const QChar fill = (zeroPad && !leftAlign && conv != u'@' && conv != u's') ? u'0' : u' ';
            if (leftAlign)
                piece = piece.leftJustified(width, u' ');
            else if (fill == u'0' && piece.startsWith(u'-'))
                piece = u'-' + piece.mid(1).rightJustified(width - 1, u'0');
            else
                piece = piece.rightJustified(width, fill);
        }
        out += piece;
        // The loop's own increment then steps past the conversion character.
        i = j;
    }
    return out;
}

QString formatLocalized(const char *key, const QVariantList &args)
{
    return formatText(L(key), args, AppLanguage::locale());
}

// Built from the meta-object in declaration order, so a new enumerator appears here by itself, but
// rawValue() and title() still need a case for it.
QList<AppLanguage> AppLanguage::allCases()
{
    const QMetaEnum values = QMetaEnum::fromType<Value>();
    QList<AppLanguage> cases;
    for (int i = 0; i < values.keyCount(); ++i)
        cases << Value(values.value(i));
    return cases;
}

// Needs an exact, case-sensitive match with rawValue(); languageOf() is the lenient way in for
// system language codes.
std::optional<AppLanguage> AppLanguage::fromRawValue(const QString &raw)
{
    for (AppLanguage language : allCases()) {
        if (language.rawValue() == raw)
            return language;
    }
    return std::nullopt;
}

// These codes are stored by choose(), read back through languageOf() and passed to QLocale by
// locale(), so each concrete language's code must map back to that same language.
QString AppLanguage::rawValue() const
{
    switch (m_value) {
    case system: return QStringLiteral("system");
    case chinese: return QStringLiteral("zh-Hans");
    case traditionalChinese: return QStringLiteral("zh-Hant");
    case english: return QStringLiteral("en");
    }
    return {};
}

// Language names are written in their own language and not looked up, so they read the same in
// every interface language.
QString AppLanguage::title() const
{
    switch (m_value) {
    case system: return L("跟随系统");
    case chinese: return QStringLiteral("简体中文");
    case traditionalChinese: return QStringLiteral("繁體中文");
    case english: return QStringLiteral("English");
    }
    return {};
}

std::optional<AppLanguage> AppLanguage::languageOf(const QString &code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // QLocale fills in the likely script and territory, as a maximal identifier would.
    const QLocale locale(code);
    // The script decides, not the territory text: "zh-TW" has Traditional Han as its likely script
    // and "zh-CN" Simplified. "en-GB" maps to English, and "fr" maps to nothing.
    const QLocale::Language language = locale.language();
    const bool han = language == QLocale::Chinese || language == QLocale::Cantonese;
    if (han && locale.script() == QLocale::TraditionalHanScript)
        return AppLanguage(traditionalChinese);
    if (han && locale.script() == QLocale::SimplifiedHanScript)
        return AppLanguage(chinese);
    if (language == QLocale::English)
        return AppLanguage(english);
    return std::nullopt;
}

AppLanguage AppLanguage::resolvedFrom(const QStringList &systemLanguages)
{
    // The app is localised in all three languages, so the first system language that maps wins.
    for (const QString &code : systemLanguages) {
        if (auto mapped = languageOf(code))
            return *mapped;
    }
    // Reached when no entry maps or the list is empty, so the result is always a concrete
    // language.
    return english;
}

AppLanguage AppLanguage::resolved() const
{
    if (m_value != system)
        return *this;
    return resolvedFrom(QLocale::system().uiLanguages());
}

// Before install() each call reads the settings and resolves afresh; afterwards a newly stored
// choice no longer affects the answer.
AppLanguage AppLanguage::current()
{
    if (!runningLanguageSet)
        return choice().resolved();
    return runningLanguage;
}

QLocale AppLanguage::locale() { return QLocale(current().rawValue()); }

AppLanguage AppLanguage::choiceFrom(const QVariant &stored)
{
    // An absent value or a plain string is not a list and counts as following the system. Of a
    // longer list only the first entry is read.
    const int type = stored.typeId();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return system;
    const QVariantList list = stored.toList();
    if (list.isEmpty() || list.first().typeId() != QMetaType::QString)
        return system;
    return languageOf(list.first().toString()).value_or(system);
}

AppLanguage AppLanguage::choice()
{
    auto settings = Settings::open();
    return choiceFrom(settings->value(languagesKey));
}

// Following the system is stored as the absence of the key, which choiceFrom() reads back as such.
// The running language is left alone.
void AppLanguage::choose(AppLanguage language)
{
    auto settings = Settings::open();
    if (language == system)
        settings->remove(languagesKey);
    else
        settings->setValue(languagesKey, QVariantList{language.rawValue()});
    settings->sync();
}

namespace {

// Qt's own dialogs (file choosers, message-box buttons) speak the interface language too; their
// texts come from the system's Qt translations.
void installQtTranslations(AppLanguage language)
{
    // Qt's built-in texts are already English, so English needs no table.
    QString name;
    if (language == AppLanguage::chinese)
        name = QStringLiteral("qtbase_zh_CN");
    else if (language == AppLanguage::traditionalChinese)
        name = QStringLiteral("qtbase_zh_TW");
    else
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        qCWarning(lcShell) << "Qt's dialogs stay in English: no" << name << "in" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace

// Needs the application object to exist, since it owns the translators. The language is fixed
// before any table loads and stays fixed if loading fails; a null result therefore means either
// Simplified Chinese or a table that did not load.
QTranslator *AppLanguage::install()
{
    runningLanguage = choice().resolved();
    runningLanguageSet = true;
    installQtTranslations(runningLanguage);
    QString file;
    if (runningLanguage == traditionalChinese)
        file = QStringLiteral(":/i18n/Mirvelta_zh_Hant.qm");
    else if (runningLanguage == english)
        file = QStringLiteral(":/i18n/Mirvelta_en.qm");
    if (file.isEmpty())
        return nullptr;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file)) {
        delete translator;
        return nullptr;
    }
    // Qt asks the latest installed translator first, so the app's own table is searched before
    // Qt's.
    QCoreApplication::installTranslator(translator);
    return translator;
}

bool AppLanguage::relaunchRequested = false;

namespace {
QString relaunchExecutable;
} // namespace

// Settings are written out before quitting so the next process reads the new choice. The flag is
// set before terminate() because the quit path may clear it. If the target is not executable the
// flag stays false, and the app quits without reopening.
void AppLanguage::relaunch(const std::function<void()> &terminate, const QString &executable)
{
    Settings::open()->sync();
    relaunchExecutable = executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    relaunchRequested = QFileInfo(relaunchExecutable).isExecutable();
    terminate();
}

// Signal 0 only tests whether the process still exists, so the loop polls every 0.1 seconds until
// it has gone. exec then replaces the shell with the app, leaving no extra process behind.
QStringList AppLanguage::reopenArguments(qint64 pid, const QString &executable)
{
    // The path travels as $0, never inside the script text.
    return {QStringLiteral("-c"),
            QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.1; done; exec \"$0\"").arg(pid), executable};
}

void AppLanguage::openAgainAfterQuitting()
{
    if (!relaunchRequested)
        return;
    // Cleared first, so a second call starts nothing. The shell is detached because it must
    // outlive the process it waits for.
    relaunchRequested = false;
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            reopenArguments(QCoreApplication::applicationPid(), relaunchExecutable));
}
