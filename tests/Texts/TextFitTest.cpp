// The recording bar, the settings pages and the editor's bars laid out in each interface language:
// no text is wider than the widget that shows it, and no wrapped text is taller.
#include "Editor/EditorProperties.h"
#include "Editor/EditorToolbar.h"
#include "Recording/BarButton.h"
#include "Recording/RecordingBar.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsWindow.h"
#include "Settings/ShrinkingLabel.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTranslator>

namespace {

// "where: «text» needs N px, has M" for each text of `root`'s visible widgets that does not fit.
QStringList cutTexts(QWidget *root, const QString &where)
{
    QStringList cuts;
    // An exact fit passes. Misfits are collected rather than failed one by one, so a single run
    // lists them all.
    const auto check = [&](const QString &text, int needed, int room) {
        if (needed > room)
            cuts << QStringLiteral("%1: «%2» needs %3 px, has %4").arg(where, text).arg(needed).arg(room);
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show together with the root, so this also
        // works while the root itself is hidden.
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        // Within the window, across: what sticks out is not drawn.
        if (const int left = w->mapTo(root, QPoint()).x(); left < 0 || left + w->width() > root->width())
            cuts << QStringLiteral("%1: a %2 sticks out of the window").arg(where, w->metaObject()->className());
        // Asked before QLabel, so that a shrinking label is judged only by whether its text was
        // shortened.
        if (auto *shrinking = qobject_cast<ShrinkingLabel *>(w)) {
            // Its font shrinks to fit; only an ellipsis cuts it.
            if (shrinking->text() != shrinking->fullText())
                cuts << QStringLiteral("%1: «%2» shows as «%3»").arg(where, shrinking->fullText(), shrinking->text());
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
            // Wrapped text takes the width it is given and grows downwards, so its height is
            // compared; a single line is compared by width.
            if (label->wordWrap())
                check(label->text(), label->heightForWidth(label->width()), label->height());
            else
                check(label->text(), label->sizeHint().width(), label->width());
        } else if (auto *bar = qobject_cast<BarButton *>(w); bar && bar->buttonText()) {
            check(*bar->buttonText(), bar->sizeHint().width(), bar->width());
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            // All three types derive from QAbstractButton, so the cast is valid. The size hint
            // includes the margins and the check mark, and is therefore compared with the whole
            // width.
            const auto *button = static_cast<QAbstractButton *>(w);
            if (!button->text().isEmpty())
                check(button->text(), button->sizeHint().width(), button->width());
        }
    }
    return cuts;
}

// Each test runs once per language. Widgets are built inside the tests, after SetUp has installed
// the translation, so they take their texts in that language.
class TextFit : public ::testing::TestWithParam<AppLanguage::Value> {
protected:
    void SetUp() override
    {
        AppLanguage::choose(GetParam());
        translator = AppLanguage::install();
        // If the language did not change, the tests would measure another language's texts and
        // still pass.
        ASSERT_EQ(AppLanguage::current(), AppLanguage(GetParam()));
    }
    void TearDown() override
    {
        // Takes down every translator that belongs to the application, not just the one from
        // SetUp, so no text of this language reaches the next run.
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        AppLanguage::choose(AppLanguage::system);
    }
    // Being a member, it exists before SetUp and goes after TearDown, so settings written anywhere
    // in the test land in the private folders.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTranslator *translator = nullptr;
};

} // namespace

TEST_P(TextFit, RecordingBarInEachLook)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (const bool adjustable : {true, false}) {
        // The area is moved by the screen's origin to stay on that screen: with an origin of
        // (1920, 0) it starts at (2020, 100).
        RecordingBar bar(QRectF(100, 100, 400, 300).translated(screen->geometry().topLeft()), screen, adjustable,
                         CanvasRatio::automatic, QStringLiteral("Ctrl+Alt+R"), [] {}, [] {}, [] {}, [] {});
        const QString kind = adjustable ? QStringLiteral("display area") : QStringLiteral("window area");
        bar.show();
        // Lets the pending layout work finish, so that the widths measured are the final ones. The
        // same is needed after each change of look below.
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bar.panel(), kind + " ready"), QStringList());
        bar.showStarting();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bar.panel(), kind + " starting"), QStringList());
        bar.showRecording();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bar.panel(), kind + " recording"), QStringList());
        bar.showStopping();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bar.panel(), kind + " stopping"), QStringList());
        bar.hide();
    }
}

TEST_P(TextFit, EverySettingsPage)
{
    AppController controller;
    controller.showSettings();
    SettingsWindow *window = controller.settingsWindow().window();
    ASSERT_NE(window, nullptr);
    // Goes through allCases(), so a page added there is checked without a change here.
    for (const SettingsPage page : SettingsPage::allCases()) {
        controller.settingsWindow().setSettingsPage(int(page));
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(window, page.title()), QStringList());
    }
    window->hide();
}

TEST_P(TextFit, EditorToolbarAndEveryToolsProperties)
{
    EditorToolbar toolbar(EditorCommand::defaultKeys(), EditorCommand::copy);
    // Gives the toolbar its own preferred size; a text cut at that size is a fault of the layout,
    // not of a narrow window.
    toolbar.adjustSize();
    toolbar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(cutTexts(&toolbar, "toolbar"), QStringList());
    EditorProperties properties;
    // The tools are listed by hand, so a new one is checked only once it is added here.
    for (const EditorTool tool : {EditorTool::rectangle, EditorTool::ellipse, EditorTool::line, EditorTool::arrow,
                                  EditorTool::pencil, EditorTool::mosaic, EditorTool::text, EditorTool::step,
                                  EditorTool::highlight}) {
        properties.updateChoices(tool, 0, 1, RedactStyle::frosted);
        // The choices differ from tool to tool, so the size has to be worked out again for each
        // one.
        properties.adjustSize();
        properties.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(&properties, QStringLiteral("properties of tool %1").arg(int(tool))), QStringList());
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so the hyphens of the
// language codes are replaced.
INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Values(AppLanguage::chinese, AppLanguage::traditionalChinese,
                                           AppLanguage::english),
                         [](const auto &info) { return AppLanguage(info.param).rawValue().replace('-', '_').toStdString(); });
