// The listing's numbering and the resolution of a request's target, over lists the test gives.
#include "Commands/CommandTargets.h"
#include "Commands/CommandError.h"
#include "Commands/CommandMessages.h"

#include <gtest/gtest.h>

namespace {

using namespace CommandTargets;

// Positions in this list, counted from 1, are the display numbers expected below, so inserting or
// reordering entries changes the results. The rectangles touch along x (0 to 1512, 1512 to 2312,
// 2312 to 3312), which lets a window's centre fall exactly on a shared edge.
const QList<CommandScreen> screens{
    {11u, "Main", QRectF(0, 0, 1512, 982.5), 2},
    {std::nullopt, "Unknown", QRectF(1512, 0, 800, 600), 1}, // no display id: left out, keeps place 2
    {33u, "Side", QRectF(2312, 0, 1000, 1000), 1},
};

// Each window gets the same rectangle, with its centre at (60, 60) on the first screen, so
// geometry can't decide a match; only id, app, class, title and list order can. The tuple puts the
// app before the title, while WindowCandidate takes the title first.
std::vector<WindowInfo> windowsOf(
    std::initializer_list<std::tuple<uint32_t, QString, std::optional<QString>, QString>> list)
{
    QList<WindowCandidate> candidates;
    for (const auto &[id, app, windowClass, title] : list)
        candidates << WindowCandidate(id, title, QRectF(10, 10, 100, 100), app, windowClass);
    return windowInfos(candidates, screens);
}

// Turns a thrown CommandError into its message. The fixed text for a normal return matches no
// expected message, so a missing error shows up as a readable mismatch. Exceptions of other types
// pass through and fail the test.
QString failure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const CommandError &e) {
        return e.message;
    }
    return QStringLiteral("(no failure)");
}

TEST(CommandTargetsTest, DisplaysKeepTheirPlaceNumbers)
{
    const auto displays = displayInfos(screens);
    // The second entry of the result carries number 3, not 2: a display's number can't be derived
    // from its index in this vector.
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], (DisplayInfo{1, 11, "Main", 1512, 982.5, 2, true}));
    EXPECT_EQ(displays[1], (DisplayInfo{3, 33, "Side", 1000, 1000, 1, false}));
}

TEST(CommandTargetsTest, WindowsAreNumberedByTheScreenHoldingTheirCentre)
{
    const QList<WindowCandidate> candidates{
        WindowCandidate(1, "left", QRectF(100, 100, 200, 200), "A"),
        WindowCandidate(2, "on the edge", QRectF(1412, 0, 200, 100), "B"), // centre x = 1512: the second screen
        WindowCandidate(3, "nowhere", QRectF(-500, -500, 100, 100), "C", QString("c.id")),
    };
    // A window whose centre lies on no screen, here (-450, -450), is still listed, just without a
    // display. Window 2 gets display 2 even though displayInfos leaves that screen out.
    const auto windows = windowInfos(candidates, screens);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0], (WindowInfo{1, "A", std::nullopt, "left", 100, 100, 200, 200, 1}));
    EXPECT_EQ(windows[1].display, 2);
    EXPECT_EQ(windows[2].display, std::nullopt);
    EXPECT_EQ(windows[2].bundleID, QString("c.id"));
}

TEST(CommandTargetsTest, DisplayPath)
{
    const auto displays = displayInfos(screens);
    auto request = [](std::optional<int64_t> display, std::optional<CommandRect> region) {
        CommandRequest r(CommandRequest::Command::capture);
        r.display = display;
        r.region = region;
        return r;
    };
    // With neither display nor region the first listed display is taken whole, and the result
    // carries its description beside the target.
    const Resolved whole = resolveDisplay(request(std::nullopt, std::nullopt), displays);
    EXPECT_EQ(whole.target, CaptureTarget::display(11));
    EXPECT_EQ(whole.display->index, 1);

    // A region counts from the display's own corner, not the desktop's: display 3 starts at x
    // 2312, yet 900 stays 900. What sticks out is cut off: 900 + 500 = 1400 exceeds 1000, leaving
    // 100 each way.
    EXPECT_EQ(resolveDisplay(request(3, CommandRect{900, 900, 500, 500}), displays).target,
              CaptureTarget::display(33, QRectF(900, 900, 100, 100)));
    // Two displays are listed, but the lookup goes by number. Taking 2 as a position would capture
    // "Side" instead of failing.
    EXPECT_EQ(failure([&] { resolveDisplay(request(2, std::nullopt), displays); }), CommandMessages::noDisplay(2, 2));
    const QString invalid =
        "The region is invalid. Provide finite x, y, width, and height with width and height above 0.";
    // NaN compares false with everything and infinity is above 0, so a plain size comparison would
    // let the last two through; finiteness needs its own check.
    for (const CommandRect &bad : {CommandRect{0, 0, 0, 10}, CommandRect{0, 0, 10, -1},
                                   CommandRect{std::nan(""), 0, 10, 10}, CommandRect{0, 0, INFINITY, 10}})
        EXPECT_EQ(failure([&] { resolveDisplay(request(1, bad), displays); }), invalid);
    const QString outside = "The region is outside display 1, which is 1512×982 points.";
    EXPECT_EQ(failure([&] { resolveDisplay(request(1, CommandRect{2000, 0, 10, 10}), displays); }), outside);
    // Here 1512 - 1511.5 leaves half a point of overlap, which still counts as outside. In the
    // message the height 982.5 appears as 982.
    EXPECT_EQ(failure([&] { resolveDisplay(request(1, CommandRect{1511.5, 0, 10, 10}), displays); }), outside);
}

TEST(CommandTargetsTest, WindowPath)
{
    // The order is part of the test: "Sticky Notes" stands before "Notes", so taking the first
    // partial match would give 100. The number 4711 is one window's id and also part of two other
    // windows' titles.
    const auto windows = windowsOf({
        {100, "Sticky Notes", std::nullopt, "groceries"},
        {200, "Notes", QString("com.example.Notes"), "meeting 4711"},
        {300, "Notes", QString("com.example.Notes"), "ideas"},
        {4711, "Terminal", std::nullopt, "shell"},
        {500, "Preview", std::nullopt, "4711.png"},
    });
    auto pick = [&](std::optional<QString> app, std::optional<QString> window) {
        CommandRequest r(CommandRequest::Command::capture);
        r.app = app;
        r.window = window;
        return resolveWindow(r, windows).window->id;
    };
    EXPECT_EQ(pick("notes", std::nullopt), 200u); // exact name wins over Sticky Notes
    EXPECT_EQ(pick("COM.EXAMPLE.NOTES", std::nullopt), 200u); // window class in any case
    EXPECT_EQ(pick("stick", std::nullopt), 100u); // part of a name, when nothing is exact
    EXPECT_EQ(pick(std::nullopt, "4711"), 4711u); // an id first
    EXPECT_EQ(pick("Preview", "4711"), 500u); // no such id there: the title
    // The app alone fits 200 and 300, where the earlier one would win; the title narrows it to
    // 300.
    EXPECT_EQ(pick("notes", "IDEAS"), 300u);
    EXPECT_EQ(
        failure([&] { pick("Notes", "nothing"); }),
        "No visible window matches app \"Notes\" and window \"nothing\". List the windows with `mirvelta windows`.");
    EXPECT_EQ(failure([&] { pick(std::nullopt, "Nothing"); }),
              "No visible window matches window \"Nothing\". List the windows with `mirvelta windows`.");

    // requireSingleKind gets only the request, so mixing the two kinds is refused without any
    // listing of windows or displays.
    CommandRequest both(CommandRequest::Command::capture);
    both.app = "Notes";
    both.display = 1;
    EXPECT_EQ(failure([&] { requireSingleKind(both); }),
              "Choose either a window (app, window) or a part of a display (display, region), not both.");
}

} // namespace
