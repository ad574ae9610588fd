// The editor's toolbar and properties bar: order, roles, hints, and what they show per state.
#include "Editor/DotButton.h"
#include "Editor/EditorProperties.h"
#include "Editor/EditorToolbar.h"
#include "Editor/StyleChip.h"
#include "Editor/ToolbarButton.h"
#include "Editor/ToolTip.h"
#include "Glass/GlassSurface.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>

namespace {

// Builds each bar, button and tip directly, puts it into a state, and reads the result back
// through accessors instead of comparing pixels. The toolbar cases go from a key map and a primary
// command to order, roles, hints and enabled buttons; the properties cases go from a tool and a
// redact style to the choices left visible and the width they need. Where positions matter,
// pending events are handled first, because Qt applies layouts there. Expected key texts come from
// Qt's native conversion, so they do not depend on how the platform spells Ctrl.
QString ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key).toString(QKeySequence::NativeText); }

} // namespace

TEST(EditorToolbar, ThePrimaryOutputComesLastAndTheOtherOneBeforeIt)
{
    // Both pairings run, so the order has to follow the configured primary: with copy it ends in
    // saveFile, copy, and with saveFile it ends in copy, saveFile.
    for (const auto &[primary, other] : {std::pair(EditorCommand::copy, EditorCommand::saveFile),
                                         std::pair(EditorCommand::saveFile, EditorCommand::copy)}) {
        EditorToolbar bar(EditorCommand::defaultKeys(), primary);
        const QList<EditorCommand> order = bar.commands();
        ASSERT_EQ(order.size(), 19); // every command but the second copy key
        EXPECT_EQ(order.last(), primary);
        EXPECT_EQ(order[order.size() - 2], other);
        EXPECT_EQ(order.first(), EditorCommand::rectangle);
        // The primary role moves with the setting, while cancel stays destructive under either
        // one.
        EXPECT_EQ(bar.button(primary)->role(), ToolbarButton::Role::primary);
        EXPECT_EQ(bar.button(EditorCommand::cancel)->role(), ToolbarButton::Role::destructive);
    }
}

TEST(EditorToolbar, HintsNameTheBoundKeysAndTheFixedOnes)
{
    EditorToolbar bar(EditorCommand::defaultKeys(), EditorCommand::copy);
    EXPECT_EQ(bar.hint(EditorCommand::rectangle).keys, QStringList{"1"});
    EXPECT_EQ(bar.hint(EditorCommand::undo).keys, QStringList{ctrl(Qt::Key_Z)});
    // Copy lists two keys, and Ctrl+C closes the list.
    EXPECT_EQ(bar.hint(EditorCommand::copy).keys.size(), 2);
    EXPECT_EQ(bar.hint(EditorCommand::copy).keys.last(), ctrl(Qt::Key_C));
    EXPECT_EQ(bar.hint(EditorCommand::copy).title, EditorCommand(EditorCommand::copy).title());
    // Without a binding and without a fixed key: no key caps and no accessible help.
    EditorKeyMap keys = EditorCommand::defaultKeys();
    // The binding is taken out of a local map, and a second toolbar is built from it because the
    // keys are passed at construction.
    keys.remove(EditorCommand::pin);
    EditorToolbar unbound(keys, EditorCommand::copy);
    EXPECT_TRUE(unbound.hint(EditorCommand::pin).keys.isEmpty());
    EXPECT_TRUE(unbound.button(EditorCommand::pin)->accessibleDescription().isEmpty());
}

TEST(EditorToolbar, OutputsWaitForTheImageAndTheCurrentToolIsActive)
{
    EditorToolbar bar(EditorCommand::defaultKeys(), EditorCommand::copy);
    // With both flags off the outputs and undo are disabled, yet the tool passed along is still
    // marked as current.
    bar.updateState(EditorTool::arrow, false, false);
    for (EditorCommand c : {EditorCommand::pin, EditorCommand::ocr, EditorCommand::saveAs, EditorCommand::saveFile,
                            EditorCommand::copy, EditorCommand::undo})
        EXPECT_FALSE(bar.button(c)->isEnabled()) << c.rawValue().toStdString();
    for (EditorCommand c : {EditorCommand::scroll, EditorCommand::cancel, EditorCommand::deviceFrame})
        EXPECT_TRUE(bar.button(c)->isEnabled()) << c.rawValue().toStdString();
    EXPECT_TRUE(bar.button(EditorCommand::arrow)->isActive());
    EXPECT_FALSE(bar.button(EditorCommand::line)->isActive());
    // Passing no tool has to clear the arrow's mark, which the call before had set.
    bar.updateState(std::nullopt, true, true);
    EXPECT_TRUE(bar.button(EditorCommand::copy)->isEnabled());
    EXPECT_FALSE(bar.button(EditorCommand::arrow)->isActive());
}

TEST(ToolbarButton, HoverLightsThePlateOnceAndADisabledButtonGreysOut)
{
    ToolbarButton button(QStringLiteral("no.such.symbol"), QStringLiteral("label"), ToolbarButton::Role::plain);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("label"));
    int hovers = 0;
    button.onHover = [&](bool) { ++hovers; };
    // Two enter events arrive with no leave between them; the second changes nothing, so it must
    // not be reported again.
    for (int i = 0; i < 2; ++i) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    }
    EXPECT_EQ(hovers, 1);
    EXPECT_GT(button.plateColor().alpha(), 0);
    button.setEnabled(false);
    EXPECT_EQ(button.plateColor().alpha(), 0);
    // An alpha stored in 8 bits comes back as 77/255, about 0.302, hence the tolerance.
    EXPECT_NEAR(button.symbolColor().alphaF(), 0.3, 0.01);
    // Disabling hides the plate without forgetting the hover: it lights again here although no new
    // enter event is sent.
    button.setEnabled(true);
    EXPECT_GT(button.plateColor().alpha(), 0);
}

TEST(EditorProperties, ShowsTheChoicesOfTheCurrentTool)
{
    EditorProperties bar;
    // The first button stands for its whole list, which must not be empty. isHidden reads the
    // button's own state, so a parent that is not on screen does not affect the answer.
    const auto visible = [](const auto &list) { return !list.first()->isHidden(); };
    bar.updateChoices(EditorTool::arrow, 2, 1, RedactStyle::frosted);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_FALSE(visible(bar.styleButtons()));
    EXPECT_TRUE(visible(bar.sizeButtons()));
    EXPECT_TRUE(visible(bar.colorButtons()));
    EXPECT_TRUE(bar.colorButtons()[2]->isChosen());
    EXPECT_TRUE(bar.sizeButtons()[1]->isChosen());
    // Solid is the third style and takes a colour but no size, so the sizes and the divider go
    // away.
    bar.updateChoices(EditorTool::mosaic, 5, 0, RedactStyle::solid);
    EXPECT_TRUE(visible(bar.styleButtons()));
    EXPECT_TRUE(bar.styleButtons()[2]->isChosen());
    EXPECT_FALSE(visible(bar.sizeButtons()));
    EXPECT_TRUE(visible(bar.colorButtons()));
    EXPECT_TRUE(bar.divider()->isHidden());
    // Only the redact style differs from the call before, and that alone swaps colours for sizes.
    bar.updateChoices(EditorTool::mosaic, 5, 0, RedactStyle::frosted);
    EXPECT_TRUE(visible(bar.sizeButtons()));
    EXPECT_FALSE(visible(bar.colorButtons()));
    EXPECT_TRUE(bar.sizeButtons()[0]->toolTip().startsWith(RedactStyle(RedactStyle::frosted).sizeLabel()));
    bar.updateChoices(EditorTool::highlight, 0, 0, RedactStyle::frosted);
    EXPECT_TRUE(bar.isHidden());
    bar.updateChoices(std::nullopt, 0, 0, RedactStyle::frosted);
    EXPECT_TRUE(bar.isHidden());
}

// The bar is sized at once after a tool change: had it kept the width of the choices before, the
// visible ones would spread over it, away from where they are drawn as clicked.
TEST(EditorProperties, TheBarIsAsWideAsItsVisibleChoicesAfterEveryToolChange)
{
    struct Step {
        EditorTool tool;
        RedactStyle redact;
    };
    // One bar goes through all steps of a sequence, so a width left from the previous step would
    // show. The third sequence changes the redact style alone.
    const std::vector<std::vector<Step>> sequences = {
        {{EditorTool::arrow, RedactStyle::frosted}, {EditorTool::mosaic, RedactStyle::frosted}},
        {{EditorTool::rectangle, RedactStyle::pixelate}, {EditorTool::mosaic, RedactStyle::pixelate}},
        {{EditorTool::mosaic, RedactStyle::solid}, {EditorTool::mosaic, RedactStyle::frosted}},
        {{EditorTool::mosaic, RedactStyle::frosted}, {EditorTool::pencil, RedactStyle::frosted},
         {EditorTool::text, RedactStyle::frosted}, {EditorTool::mosaic, RedactStyle::solid}},
    };
    // These repeat the bar's own metrics and have to change together with them.
    constexpr int padding = 8, spacing = 3;
    for (const std::vector<Step> &sequence : sequences) {
        EditorProperties bar;
        for (size_t i = 0; i < sequence.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "sequence of " << sequence.size() << ", step " << i);
            bar.updateChoices(sequence[i].tool, 0, 0, sequence[i].redact);
            QList<QWidget *> shown;
            for (QWidget *child : bar.row()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (!child->isHidden())
                    shown.append(child);
            // The loop adds a spacing after each child, one more than there are gaps, so one is
            // taken off here. Three children 20 wide give 16 - 3 + 3 * 23 = 82, which is 16 + 60 +
            // 2 * 3.
            int expected = 2 * padding - spacing;
            for (const QWidget *child : std::as_const(shown))
                expected += std::max(child->sizeHint().width(), child->minimumWidth()) + spacing;
            // Checked before any event is handled: updateChoices has to set the width itself.
            EXPECT_EQ(bar.width(), expected);
            // Laid out, the choices sit side by side from one end of the row to the other.
            QApplication::processEvents();
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.first()->x(), 0);
            // QRect::right() is the last column inside, so the next free one is right() + 1.
            for (qsizetype c = 1; c < shown.size(); ++c)
                EXPECT_EQ(shown[c]->x(), shown[c - 1]->geometry().right() + 1 + spacing);
            EXPECT_EQ(shown.last()->geometry().right() + 1, bar.row()->width());
        }
    }
}

TEST(ToolTip, KeyCapsNarrowTheRightPadding)
{
    ToolTip tip;
    tip.showHint({QStringLiteral("撤销"), {}});
    const int bare = tip.surface()->content()->layout()->contentsMargins().right();
    // The same tip is reused, so the margin has to be set anew for each hint and not just once.
    tip.showHint({QStringLiteral("撤销"), {QStringLiteral("Ctrl+Z")}});
    EXPECT_EQ(bare, 11);
    EXPECT_EQ(tip.surface()->content()->layout()->contentsMargins().right(), 5);
}

// A tip that was on screen and shows a longer title grows to hold it whole.
TEST(ToolTip, AShownTipGrowsToALongerTitle)
{
    QWidget host;
    host.resize(600, 200);
    // The host is the parent and deletes the tip.
    auto *tip = new ToolTip(&host);
    host.show();
    // Both directions run: a short title after a long one must not leave the tip too wide either.
    for (const auto &[first, second] : {std::pair(QStringLiteral("Pin"), QStringLiteral("Background")),
                                        std::pair(QStringLiteral("Background"), QStringLiteral("Pin"))}) {
        tip->showHint({first, {QStringLiteral("T")}});
        tip->setGeometry(QRect(QPoint(10, 10), tip->sizeHint()));
        tip->show();
        QApplication::processEvents();
        tip->hide(); // the pointer moves to the next button while the tip is still warm
        tip->showHint({second, {QStringLiteral("B")}});
        tip->setGeometry(QRect(QPoint(10, 10), tip->sizeHint()));
        tip->show();
        QApplication::processEvents();
        // The first label in the row is the title; the last one sits inside the key cap, which is
        // therefore its parent.
        const auto *title = tip->row()->findChildren<QLabel *>().first();
        EXPECT_TRUE(title->isVisible()) << second.toStdString();
        EXPECT_GE(title->width(), title->sizeHint().width()) << second.toStdString();
        EXPECT_GE(tip->width(), title->sizeHint().width() + 11 + 5 + 8) << second.toStdString();
        // Nothing left over to stretch the key cap.
        const auto *cap = tip->row()->findChildren<QLabel *>().last()->parentWidget();
        EXPECT_EQ(cap->width(), cap->sizeHint().width()) << second.toStdString();
        tip->hide();
    }
}
