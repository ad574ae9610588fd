/*
 * Checks the text model without a window: what counts as an uncopied edit, how lines and
 * characters are counted, which selections give text, how long the copied note lasts and what a
 * refused clipboard leaves alone. The Clipboard fake supplies the services the model calls, so a
 * test reads the effects from its list and beep count and moves time by hand.
 */
#include "TextWindow/RecognizedTextModel.h"
#include "Shell/ManualClock.h"

#include "Geometry/CaptureTarget.h"
#include "Localization/Localization.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Clipboard {
    QStringList copied;
    bool refuses = false;
    int beeps = 0;
    ManualClock clock;

    // The functions capture this object, so it must outlive the model; each test declares it
    // first.
    RecognizedTextModel::Services services()
    {
        return {[this](const QString &text) {
                    // A copy reports failure by throwing, and then nothing is added to the list.
                    if (refuses)
                        throw CaptureFailure(CaptureFailure::clipboardUnavailable);
                    copied << text;
                },
                [this] { ++beeps; }, clock.timers()};
    }
};

} // namespace

TEST(RecognizedTextModel, UnsavedEditsFollowEditsAndWholeCopies)
{
    Clipboard clipboard;
    RecognizedTextModel model(QStringLiteral("café"), clipboard.services());
    EXPECT_FALSE(model.hasUnsavedEdits());
    model.setText(QStringLiteral("cafe"));
    EXPECT_TRUE(model.hasUnsavedEdits());
    model.setSelection(0, 2);
    EXPECT_TRUE(model.copySelection());
    EXPECT_TRUE(model.hasUnsavedEdits()); // a part copied is not the text copied
    EXPECT_TRUE(model.copyAll());
    EXPECT_FALSE(model.hasUnsavedEdits());
    model.setText(QStringLiteral("cafe!"));
    EXPECT_TRUE(model.hasUnsavedEdits());
    // Back to the recognised text, spelt with a combining accent.
    model.setText(QStringLiteral("cafe\u0301"));
    // The two spellings of é compare as equal, and the recognised text counts as saved although
    // the last copy was "cafe".
    EXPECT_FALSE(model.hasUnsavedEdits());
    EXPECT_EQ(clipboard.copied, QStringList({"ca", "cafe"}));
}

TEST(RecognizedTextModel, CountsVisibleLinesAndPerceivedCharacters)
{
    // Lines that are empty or hold only white space do not count, and \r\n is one break. The fifth
    // text has five different separators between six letters, so it gives 6.
    const std::pair<const char *, int> lines[] = {
        {"", 0}, {"a\n\nb", 2}, {"a\r\nb\rc", 3}, {"  \n\t\nx", 1}, {"a\u2028b\u2029c\u0085d\vE\fF", 6}, {"\n\n", 0}};
    for (const auto &[text, count] : lines)
        EXPECT_EQ(RecognizedTextModel::lineCount(QString::fromUtf8(text)), count) << text;

    EXPECT_EQ(RecognizedTextModel::characterCount(QStringLiteral("识别")), 2);
    EXPECT_EQ(RecognizedTextModel::characterCount(QStringLiteral("e\u0301")), 1);
    // Three emoji held together by zero-width joiners are seen as one character. In the same way
    // \r\n below counts once, so "a\r\n" gives 2.
    EXPECT_EQ(RecognizedTextModel::characterCount(QStringLiteral("👨‍👩‍👧")), 1);
    EXPECT_EQ(RecognizedTextModel::characterCount(QStringLiteral("a\r\n")), 2);
}

TEST(RecognizedTextModel, SelectedTextOnlyWithinTheText)
{
    Clipboard clipboard;
    RecognizedTextModel model(QStringLiteral("hello"), clipboard.services());
    const std::tuple<int, int, const char *> cases[] = {{1, 3, "ell"}, {0, 0, ""}, {3, 3, ""}, {0, 5, "hello"}};
    for (const auto &[start, length, expected] : cases) {
        model.setSelection(start, length);
        EXPECT_EQ(model.selectedText(), QString::fromUtf8(expected)) << start << "+" << length;
    }
    // 3 + 3 = 6 is beyond the 5 characters. The selection is refused as a whole, not trimmed to
    // "lo".
    model.setSelection(3, 3);
    EXPECT_FALSE(model.copySelection()); // past the end: nothing to copy
    EXPECT_TRUE(clipboard.copied.isEmpty());
}

TEST(RecognizedTextModel, TheNoteLastsFromTheLatestCopy)
{
    Clipboard clipboard;
    RecognizedTextModel model(QStringLiteral("hello"), clipboard.services());
    model.setSelection(0, 1);
    model.copySelection();
    EXPECT_EQ(model.copied(), L("已复制所选文字"));
    clipboard.clock.advance(1000ms);
    model.copyAll();
    EXPECT_EQ(model.copied(), L("已复制全部文字"));
    // The clock is now at 2599 ms. The first copy's note would have ended at 1600, but the second
    // copy at 1000 started a new 1600 ms, which end at 2600.
    clipboard.clock.advance(1599ms);
    EXPECT_TRUE(model.copied());
    clipboard.clock.advance(1ms);
    EXPECT_FALSE(model.copied());
}

TEST(RecognizedTextModel, ARefusedClipboardBeepsAndChangesNothing)
{
    Clipboard clipboard;
    RecognizedTextModel model(QStringLiteral("hello"), clipboard.services());
    int closes = 0;
    model.close = [&] { ++closes; };
    model.setText(QStringLiteral("hello!"));
    clipboard.refuses = true;
    EXPECT_FALSE(model.copyAll());
    // A failed copy must not close the window, or the edits would be lost. Each of the two
    // attempts beeps once.
    model.copyAllAndClose();
    EXPECT_EQ(clipboard.beeps, 2);
    EXPECT_FALSE(model.copied());
    EXPECT_TRUE(model.hasUnsavedEdits());
    EXPECT_EQ(closes, 0);

    clipboard.refuses = false;
    model.setText(QString());
    model.copyAllAndClose(); // empty text: the window stays
    EXPECT_EQ(closes, 0);
    model.setText(QStringLiteral("x"));
    model.copyAllAndClose();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(model.copied()); // no note when the window goes
    EXPECT_EQ(clipboard.copied, QStringList({"x"}));
}
