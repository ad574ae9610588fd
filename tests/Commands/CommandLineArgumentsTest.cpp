/*
 * Checks how CLIArguments turns a list of arguments into a CommandRequest plus settings of its
 * own, such as output, json and files, and which lists it rejects. Rejections come from a table
 * whose rows pair the arguments with the full message of the CommandToolError that the constructor
 * must throw. The accepting tests read the finished object's fields and its two questions,
 * hasTarget and hasCaptureOnlyOptions. The last test switches the process to a German locale to
 * prove that numbers keep their decimal point.
 */
#include "Commands/CommandLineArguments.h"
#include "TestEnvironment.h"

#include <clocale>
#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// One rejected command line with its exact message. The error's number is 2 in each case, so the
// loop supplies it.
struct Failure {
    QStringList arguments;
    QString message;
};

// These texts are compared whole, so rewording a message in the parser means changing it here as
// well.
const QString displayMessage = "--display needs a number from 1, as `mirvelta windows` lists them.";
const QString regionMessage = "--region needs X,Y,WIDTH,HEIGHT in points, such as 0,0,800,600.";
const QString conflictMessage =
    "Choose either a window (--app, --window) or a part of a display (--display, --region), not both.";

} // namespace

TEST(CLIArguments, Defaults)
{
    const CLIArguments args(QStringList{});
    // An empty command line means a capture, and the request equals a freshly made one, so no
    // option has left a value in it.
    EXPECT_EQ(args.request, CommandRequest(CommandRequest::Command::capture));
    EXPECT_FALSE(args.output);
    EXPECT_FALSE(args.json);
    EXPECT_FALSE(args.positions);
    EXPECT_TRUE(args.files.isEmpty());
    EXPECT_FALSE(args.hasTarget());
    EXPECT_FALSE(args.hasCaptureOnlyOptions());
}

TEST(CLIArguments, Failures)
{
    // Several rows sit on a boundary: 9223372036854775808 is one more than a signed 64-bit integer
    // holds, 1e400 is beyond a double, and the Arabic digit is a digit but not ASCII. The row with
    // "two" and then -x shows that the first error from the left is the one reported.
    const std::vector<Failure> cases = {
        {{"--app", "Firefox", "--display", "2"}, conflictMessage},
        {{"--region", "0,0,1,1", "--window", "12"}, conflictMessage},
        {{"--app"}, "--app needs a value."},
        {{"--json", "-o"}, "-o needs a value."},
        {{"--app", ""}, "--app needs a non-empty value."},
        {{"--window", ""}, "--window needs a non-empty value."},
        {{"--display", "0"}, displayMessage},
        {{"--display", "-1"}, displayMessage},
        {{"--display", "1.5"}, displayMessage},
        {{"--display", " 2"}, displayMessage},
        {{"--display", "2 "}, displayMessage},
        {{"--display", "+"}, displayMessage},
        {{"--display", "٣"}, displayMessage},
        {{"--display", "9223372036854775808"}, displayMessage},
        {{"--display", "two", "-x"}, displayMessage},
        {{"--region", "0,0,800"}, regionMessage},
        {{"--region", "0,0,800,600,1"}, regionMessage},
        {{"--region", "0,0,800,600,"}, regionMessage},
        {{"--region", "0,,800,600"}, regionMessage},
        {{"--region", "0,0,0,600"}, regionMessage},
        {{"--region", "0,0,800,-1"}, regionMessage},
        {{"--region", "0,0,inf,600"}, regionMessage},
        {{"--region", "nan,0,800,600"}, regionMessage},
        {{"--region", "0,0,800,600px"}, regionMessage},
        {{"--region", "0,0,800,\n600"}, regionMessage},
        {{"--region", "0,0,1e400,600"}, regionMessage},
        {{"-o", "   "}, "-o cannot be empty."},
        {{"--output", "\n\t "}, "--output cannot be empty."},
        {{"-"}, "Unknown option -. Run `mirvelta help`."},
        {{"-x"}, "Unknown option -x. Run `mirvelta help`."},
        {{"--app=Firefox"}, "Unknown option --app=Firefox. Run `mirvelta help`."},
        {{"-oc"}, "Unknown option -oc. Run `mirvelta help`."},
        {{"--JSON"}, "Unknown option --JSON. Run `mirvelta help`."},
    };
    for (const Failure &c : cases) {
        // The constructor has to throw. ADD_FAILURE records an accepted row without leaving the
        // function, so the remaining rows still run.
        try {
            CLIArguments args(c.arguments);
            ADD_FAILURE() << "accepted: " << c.arguments.join(' ').toStdString();
        } catch (const CommandToolError &error) {
            EXPECT_EQ(error, CommandToolError(c.message, 2)) << c.arguments.join(' ').toStdString();
        }
    }
}

TEST(CLIArguments, TargetsAndSwitches)
{
    // Repeating --json does no harm, and the leading space in " out.png" is kept: blank output
    // names are refused, but others are not trimmed.
    const CLIArguments window({"--app", "Firefox", "--window", "12", "--copy", "--frame", "--background", "--json",
                               "--positions", "--json", "-o", " out.png"});
    EXPECT_EQ(window.request.app, "Firefox");
    EXPECT_EQ(window.request.window, "12");
    EXPECT_EQ(window.request.copy, true);
    EXPECT_EQ(window.request.frame, true);
    EXPECT_EQ(window.request.background, true);
    EXPECT_TRUE(window.json);
    EXPECT_TRUE(window.positions);
    EXPECT_EQ(window.output, " out.png");
    EXPECT_TRUE(window.hasTarget());
    EXPECT_TRUE(window.hasCaptureOnlyOptions());
    // An output path alone does not set the request's save field.
    EXPECT_FALSE(window.request.save);

    // Spaces and tabs around region numbers are skipped, and signs, hexadecimal and exponents are
    // read: 0x10 becomes 16 and 8e2 becomes 800. The origin may be negative, though the table
    // above refuses a negative height.
    const CLIArguments display({"--display", "+2", "--region", " -10 ,\t0x10, 8e2 ,600.5"});
    EXPECT_EQ(display.request.display, 2);
    EXPECT_EQ(display.request.region, (CommandRect{-10, 16, 800, 600.5}));
    EXPECT_FALSE(display.hasCaptureOnlyOptions());
}

TEST(CLIArguments, ValuesAreTakenWhateverTheyLookLike)
{
    // An option takes the next argument as its value even if that looks like an option, so the
    // first --app swallows --json and the switch stays off. The second --app then replaces that
    // value. Three spaces pass for --window, which refuses only an empty value.
    const CLIArguments args({"--app", "--json", "--window", "   ", "--app", "Files"});
    EXPECT_EQ(args.request.app, "Files");
    EXPECT_EQ(args.request.window, "   ");
    EXPECT_FALSE(args.json);
}

TEST(CLIArguments, FilesAndDoubleDash)
{
    // After "--" everything is a file, even "-" and "-x", which are errors before it. The first
    // --json is still a switch; the second is a file name.
    const CLIArguments args({"a.png", "--json", "--", "-", "-x", "--json"});
    EXPECT_EQ(args.files, (QStringList{"a.png", "-", "-x", "--json"}));
    EXPECT_TRUE(args.json);
    EXPECT_FALSE(CLIArguments({"--copy"}).hasTarget());
    EXPECT_TRUE(CLIArguments({"--copy"}).hasCaptureOnlyOptions());
}

// The process locale must not change what "0.5" means.
TEST(CLIArguments, NumbersIgnoreTheProcessLocale)
{
    QTemporaryDir dir;
    // execute() returns a negative number when localedef is missing or crashes, so the check for
    // nonzero skips the test in those cases too.
    const int built = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    if (built != 0)
        GTEST_SKIP() << "cannot build a German locale here";
    ScopedEnv localePath("LOCPATH", dir.path());
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    const std::string old = setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    // Proves that the comma is now the C library's decimal sign. In this locale strtod would stop
    // at the point in "0.5" and give 0, which is the mistake the region below would reveal.
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);
    const CLIArguments args({"--region", "0.5,0,10.25,1"});
    EXPECT_EQ(args.request.region, (CommandRect{0.5, 0, 10.25, 1}));
    setlocale(LC_NUMERIC, old.c_str());
}
