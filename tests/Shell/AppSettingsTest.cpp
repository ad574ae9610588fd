/*
 * Checks how AppSettings reads stored values, when an assignment reaches the file, what a failed
 * write does, and that the chosen language is loaded. Each test points the configuration directory
 * at its own temporary folder before it opens any settings. Tests of reading and of failure put
 * the values in the file first and build a bare model over it; those about launch, history and
 * reading back use a whole AppController. Results are mostly checked through a newly opened
 * settings object, so they show what was stored and not only what the model holds.
 */
#include "History/HistoryStore.h"
#include "Localization/SystemErrorText.h"
#include "Settings/Settings.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Each test gets its own settings file.
struct SettingsFolder {
    // Must come before configHome, whose initializer takes its path.
    QTemporaryDir dir;
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.path()};
    QByteArray fileContents() const
    {
        // A file that can't be opened reads as empty, so a comparison before and after also works
        // when none exists yet.
        QFile f(Settings::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A settings file holding `stored`, read by a fresh model.
struct ReadBack {
    // The order matters: the folder redirects the path before anything is opened, and the model is
    // built over *preferences, so it must be destroyed before them.
    SettingsFolder folder;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<AppSettings> settings;

    explicit ReadBack(const QVariantMap &stored)
    {
        {
            // The inner block destroys this object before the file is opened for reading;
            // QSettings writes out its pending changes when destroyed.
            auto s = Settings::open();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                s->setValue(it.key(), it.value());
        }
        preferences = Settings::open();
        settings = std::make_unique<AppSettings>(*preferences);
    }
};

} // namespace

TEST(AppSettings, EmptyDomainGivesDefaults)
{
    const ReadBack read({});
    const AppSettings &s = *read.settings;
    EXPECT_TRUE(s.showsMenuBarIcon());
    EXPECT_TRUE(s.playsCaptureSound());
    EXPECT_TRUE(s.freezesScreen());
    EXPECT_TRUE(s.showsDockIcon());
    EXPECT_TRUE(s.keepsHistory());
    EXPECT_FALSE(s.opensRecognizedText());
    EXPECT_FALSE(s.allowsCommands());
    EXPECT_EQ(s.imageFormat(), ImageFormat::png);
    EXPECT_EQ(s.historyDays(), 7);
}

TEST(AppSettings, Fallbacks)
{
    // A stored value counts only in its exact form: "webp" is accepted, but "jpg", "PNG" and
    // numbers give png. For the days 1 and 30 are taken, while 14, 0 and the string "30" give 7.
    // Switches are looser: 0 is off, 2 and "YES" are on, and a string that isn't understood keeps
    // the default, so "no" leaves the menu bar icon on. One field of the wrong type in beautify
    // drops the whole style.
    struct Case {
        const char *key;
        QVariant stored;
        std::function<bool(const AppSettings &)> check;
    } cases[] = {
        {"imageFormat", "jpg", [](auto &s) { return s.imageFormat() == ImageFormat::png; }},
        {"imageFormat", "PNG", [](auto &s) { return s.imageFormat() == ImageFormat::png; }},
        {"imageFormat", qint64(3), [](auto &s) { return s.imageFormat() == ImageFormat::png; }},
        {"imageFormat", "webp", [](auto &s) { return s.imageFormat() == ImageFormat::webp; }},
        {"historyDays", qint64(14), [](auto &s) { return s.historyDays() == 7; }},
        {"historyDays", qint64(0), [](auto &s) { return s.historyDays() == 7; }},
        {"historyDays", "30", [](auto &s) { return s.historyDays() == 7; }},
        {"historyDays", qint64(1), [](auto &s) { return s.historyDays() == 1; }},
        {"historyDays", qint64(30), [](auto &s) { return s.historyDays() == 30; }},
        {"showsMenuBarIcon", "no", [](auto &s) { return s.showsMenuBarIcon(); }},
        {"showsMenuBarIcon", false, [](auto &s) { return !s.showsMenuBarIcon(); }},
        {"showsDockIcon", qint64(0), [](auto &s) { return !s.showsDockIcon(); }},
        {"keepsHistory", qint64(2), [](auto &s) { return s.keepsHistory(); }},
        {"opensRecognizedText", "YES", [](auto &s) { return s.opensRecognizedText(); }},
        {"allowsCommands", true, [](auto &s) { return s.allowsCommands(); }},
        {"allowsCommands", "nonsense", [](auto &s) { return !s.allowsCommands(); }},
        {"beautify", R"({"frameOn":true,"padding":2})",
         [](auto &s) { return s.beautify().frameOn && s.beautify().padding == 2; }},
        {"beautify", R"({"padding":"2"})", [](auto &s) { return s.beautify() == BeautifyStyle(); }},
        {"beautify", true, [](auto &s) { return s.beautify() == BeautifyStyle(); }},
    };
    // Each case gets its own folder and model; the temporary lives until the end of the full
    // expression, so the reference passed to check stays valid.
    for (const Case &c : cases)
        EXPECT_TRUE(c.check(*ReadBack({{c.key, c.stored}}).settings))
            << c.key << " = " << c.stored.toString().toStdString();
}

TEST(AppSettings, ConstructionWritesNothingAndTheLaunchKeepsUnusableValues)
{
    SettingsFolder folder;
    // The temporary object is destroyed at the end of this statement, which puts the value in the
    // file before the next line reads it.
    Settings::open()->setValue("imageFormat", "jpg");
    const QByteArray before = folder.fileContents();
    AppController controller;
    // The unusable "jpg" is replaced only in memory; the file keeps it.
    EXPECT_EQ(controller.settings().imageFormat(), ImageFormat::png);
    EXPECT_EQ(folder.fileContents(), before);
    controller.applicationDidFinishLaunching({});
    QCoreApplication::processEvents();
    // Loading the shortcuts marks the generation of defaults they were reconciled with; nothing else
    // is written.
    const auto settings = Settings::open();
    // allKeys returns the keys sorted, so the list can be compared directly; a key too many fails
    // as well.
    EXPECT_EQ(settings->allKeys(), QStringList({"imageFormat", "shortcutDefaultsVersion"}));
    EXPECT_EQ(settings->value("imageFormat"), QVariant("jpg"));
}

TEST(AppSettings, AssignmentsWriteAsTheirChangePathsSay)
{
    SettingsFolder folder;
    AppController controller;
    AppSettings &settings = controller.settings();
    // Counts over the whole test: three writes by the end of the first group, and still three
    // after the unchanged assignments that follow.
    QSignalSpy written(&settings, &AppSettings::written);

    // Always written, even when unchanged.
    QSignalSpy sound(&settings, &AppSettings::playsCaptureSoundChanged);
    settings.setPlaysCaptureSound(true);
    EXPECT_EQ(sound.count(), 1);
    EXPECT_EQ(Settings::open()->value("playsCaptureSound"), QVariant(true));
    settings.setImageFormat(ImageFormat::jpeg);
    EXPECT_EQ(Settings::open()->value("imageFormat"), QVariant("jpeg"));
    settings.setHistoryDays(30);
    EXPECT_EQ(Settings::integer(Settings::open()->value("historyDays")), 30);
    // The history takes over the new period from the assignment itself, without a restart.
    EXPECT_EQ(controller.history().keptDays(), 30);
    EXPECT_EQ(written.count(), 3);

    // Written only on change, but observers hear every assignment.
    QSignalSpy dock(&settings, &AppSettings::showsDockIconChanged);
    // Both values equal the defaults, so the keys stay out of the file while the change signal is
    // still sent.
    settings.setShowsDockIcon(true);
    settings.setAllowsCommands(false);
    EXPECT_EQ(dock.count(), 1);
    EXPECT_EQ(written.count(), 3);
    EXPECT_FALSE(Settings::open()->contains("showsDockIcon"));
    EXPECT_FALSE(Settings::open()->contains("allowsCommands"));
    settings.setAllowsCommands(true);
    EXPECT_EQ(Settings::open()->value("allowsCommands"), QVariant(true));
    settings.setBeautify(BeautifyStyle());
    // Assigning the default style to a model that already has it writes nothing.
    EXPECT_FALSE(Settings::open()->contains("beautify"));
    BeautifyStyle dressed;
    dressed.backgroundOn = true;
    settings.setBeautify(dressed);
    // The style is stored as text under one key and has to be decoded before it can be compared.
    EXPECT_EQ(BeautifyStyle::decoded(Settings::open()->value("beautify").toString().toUtf8()), dressed);

    // A new controller reads back what was published.
    AppController again;
    EXPECT_EQ(again.settings().imageFormat(), ImageFormat::jpeg);
    EXPECT_EQ(again.settings().historyDays(), 30);
    EXPECT_TRUE(again.settings().allowsCommands());
    EXPECT_EQ(again.settings().beautify(), dressed);
}

// A write that fails undoes the assignment, so every control shows what the file holds; once the
// file takes writes again, so do the settings.
TEST(AppSettings, AFailedWriteReturnsToTheStoredValueAndSaysWhy)
{
    const ReadBack app({{"playsCaptureSound", true}});
    AppSettings &settings = *app.settings;
    const QByteArray stored = app.folder.fileContents();
    QSignalSpy failed(&settings, &AppSettings::writeFailed);
    QSignalSpy written(&settings, &AppSettings::written);
    QSignalSpy changed(&settings, &AppSettings::playsCaptureSoundChanged);
    {
        // The file can't be written while this object lives; the block ends before the second
        // attempt.
        const UnwritableFile locked(Settings::filePath());
        ASSERT_TRUE(locked.made());
        settings.setPlaysCaptureSound(false);
        EXPECT_TRUE(settings.playsCaptureSound());
        // The first signal announces false, the second the return to true. Without the second, a
        // switch would go on showing a value the file doesn't hold.
        EXPECT_EQ(changed.count(), 2) << "the control hears the change and its undoing";
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), Settings::filePath());
        // Permission bits don't stop root, so the refusal root meets here carries a different
        // error code.
        EXPECT_EQ(failed[0][1].toString(), systemErrorText(::geteuid() == 0 ? EPERM : EACCES));
        EXPECT_EQ(written.count(), 0);
        EXPECT_EQ(app.folder.fileContents(), stored);
    }
    settings.setPlaysCaptureSound(false);
    EXPECT_FALSE(settings.playsCaptureSound());
    // Still the one failure from before: the same assignment now goes through and is written once.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(written.count(), 1);
    // Reads the file itself, so the value is known to have reached the disk.
    EXPECT_EQ(Settings::readFile(Settings::filePath())->value("playsCaptureSound"), QVariant(false));
}

TEST(Translations, ChosenLanguageIsLoadedAtStart)
{
    SettingsFolder folder;
    // The choice is stored first, because install loads the language that has been chosen.
    AppLanguage::choose(AppLanguage::english);
    QTranslator *translator = AppLanguage::install();
    ASSERT_TRUE(translator);
    EXPECT_EQ(AppLanguage::current(), AppLanguage::english);
    EXPECT_EQ(L("截图并复制"), "Capture and Copy");
    EXPECT_EQ(L("清除全部钉图（%ld）", 3), "Close All Pins (3)");
    EXPECT_EQ(CaptureFailure(CaptureFailure::windowGone).errorDescription(),
              "The selected window is no longer available. Please choose again.");
    // The system's reasons too.
    EXPECT_EQ(systemErrorText(EACCES), "Permission denied");
    // This error has no translated text of its own, so the message begins with its number.
    EXPECT_TRUE(systemErrorText(EHWPOISON).startsWith(QStringLiteral("System error %1 (").arg(EHWPOISON)));
    // Translators belong to the whole application, so this one is removed before other tests run.
    // L then returns its argument, the Chinese source text.
    QCoreApplication::removeTranslator(translator);
    EXPECT_EQ(L("截图并复制"), "截图并复制");
}
