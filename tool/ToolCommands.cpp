// The terminal verbs: arguments in, one request to the app, its answer printed.
#include "Tool.h"

#include "CommandClient.h"
#include "Commands/CommandError.h"
#include "Commands/CommandJson.h"
#include "Commands/CommandLineArguments.h"
#include "Commands/ImageEditParser.h"
#include "Files/FileToolkit.h"

#include <cstdio>
#include <QFileInfo>

namespace Tool {

namespace {

// Carried inside CommandToolError and handed back by runCommand as the exit status. Failures found
// after the arguments have been accepted, such as a refused write or an error in the reply, carry
// 1 instead.
constexpr int usageStatus = 2;

// Throwing instead of returning lets the checks in run stand as plain statements: whatever follows
// one may rely on it having passed.
[[noreturn]] void usageError(const QString &message) { throw CommandToolError(message, usageStatus); }

// The UTF-8 bytes are a temporary that lives until the end of the statement, so the pointer stays
// valid for the whole fputs call.
void print(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout); }

// Up to ten significant digits without trailing zeros: 1440.0 prints as 1440 and 1.5 as 1.5. From
// 1e10 upwards the 'g' format switches to an exponent.
QString number(double value) { return QString::number(value, 'g', 10); }

void requireNoFiles(const CLIArguments &args, const QString &verb)
{
    if (!args.files.isEmpty())
        usageError(QStringLiteral("%1 takes no file; \"%2\" is one too many. Run `mirvelta help`.")
                       .arg(verb, args.files.first()));
}

// Called for windows, ocr and view, whose answers are only printed. capture and edit accept these
// options.
void requireNoOutputOptions(const CLIArguments &args, const QString &verb)
{
    if (args.hasCaptureOnlyOptions())
        usageError(QStringLiteral("-o, --copy, --frame and --background do not go with %1.").arg(verb));
}

// Gives the first file as an absolute path, because the request is carried out by the app, whose
// working directory need not be the terminal's. `most` is 2 for edit alone, where the second entry
// holds the marks.
QString oneFile(const CLIArguments &args, const QString &verb, qsizetype most = 1)
{
    if (args.files.isEmpty())
        usageError(QStringLiteral("%1 needs an image file. Run `mirvelta help`.").arg(verb));
    // More than `most` entries means index `most` exists: with a limit of 2 and three entries,
    // at(2) is the first surplus one.
    if (args.files.size() > most)
        usageError(QStringLiteral("%1 takes one image file; \"%2\" is one too many.").arg(verb, args.files.at(most)));
    return QFileInfo(args.files.first()).absoluteFilePath();
}

[[noreturn]] void writeError(const QString &path, const FileToolkit::Status &status)
{
    throw CommandToolError(QStringLiteral("Could not write %1: %2.").arg(path, status.description()), 1);
}

// Asked before the request goes, so that a refused -o leaves the screen and the clipboard alone.
void requireWritable(const QString &path)
{
    // Resolved only for its status and dropped on return. writeImage starts again from the path
    // once the reply is there.
    FileToolkit::UserTarget target;
    if (const FileToolkit::Status resolved = target.resolve(path); !resolved)
        writeError(path, resolved);
}

void writeImage(const QString &path, const CommandResponse &reply)
{
    // The image is optional in the reply even when it was asked for, so it is checked before the
    // dereference below.
    if (!reply.png)
        throw CommandToolError(QStringLiteral("Mirvelta sent no image to write."), 1);
    if (const FileToolkit::Status written = FileToolkit::writeUserFile(path, *reply.png); !written)
        writeError(path, written);
}

// The lines add up: a capture with both -o and --copy reports the written file, the clipboard and
// the size. It runs after writeImage, so "Wrote" is printed only for a write that succeeded.
void printImageResult(const CLIArguments &args, const CommandResponse &reply)
{
    if (args.output)
        print(QStringLiteral("Wrote %1").arg(*args.output));
    if (reply.path)
        print(QStringLiteral("Saved %1").arg(*reply.path));
    if (args.request.copy.value_or(false))
        print(QStringLiteral("Copied to the clipboard"));
    // The reply's own scale comes first, then pixelsPerPoint, then 1. A reply of 2880 by 1800 at
    // scale 2 gives "2880×1800 pixels at 2 pixels per point"; missing sizes print as 0.
    print(QStringLiteral("%1×%2 pixels at %3 pixels per point")
              .arg(reply.width.value_or(0))
              .arg(reply.height.value_or(0))
              .arg(number(reply.scale.value_or(reply.pixelsPerPoint.value_or(1)))));
}

void printListing(const CommandResponse &reply)
{
    print(QStringLiteral("Displays:"));
    // An absent list counts as empty, leaving just the heading. All values go into one arg call,
    // which fills the places in a single pass, so a display name containing "%3" is printed as it
    // is.
    for (const DisplayInfo &d : reply.displays.value_or(std::vector<DisplayInfo>{}))
        print(QStringLiteral("  %1  %2  %3×%4 points at %5x  id %6%7")
                  .arg(QString::number(d.index), d.name, number(d.width), number(d.height), number(d.scale),
                       QString::number(d.id), d.main ? QStringLiteral("  main") : QString()));
    print(QStringLiteral("Windows, front to back:"));
    for (const WindowInfo &w : reply.windows.value_or(std::vector<WindowInfo>{})) {
        // A window without a display number gets no suffix at all.
        const QString where = w.display ? QStringLiteral("  display %1").arg(*w.display) : QString();
        // One arg call here too, since app names and window titles are free text and may contain a
        // percent sign with a digit.
        print(QStringLiteral("  %1  %2  \"%3\"  %4,%5 %6×%7%8")
                  .arg(QString::number(w.id), w.app, w.title, number(w.x), number(w.y), number(w.width),
                       number(w.height), where));
    }
}

// The edit marks: a list of marks, or an object with `marks` and `crop`.
void readMarks(const QString &text, CommandRequest &request)
{
    // With exceptions off, malformed text yields a discarded value, which ends as a usage error.
    // Valid JSON of another kind, such as 5 or "x", is refused by the same test.
    const nlohmann::json value = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded() || !(value.is_array() || value.is_object()))
        usageError(QStringLiteral("MARKS must be JSON: a list of marks, or an object with \"marks\" and \"crop\"."));
    // A bare list sets the marks and leaves the request's crop untouched.
    if (value.is_array()) {
        request.marks = ImageEditParser::marks(&value);
        return;
    }
    // Indexing a const JSON object requires the key to exist, hence the contains test first. The
    // pointers refer into `value`, so they must be used before this function returns.
    const nlohmann::json *marks = value.contains("marks") ? &value["marks"] : nullptr;
    const nlohmann::json *crop = value.contains("crop") ? &value["crop"] : nullptr;
    if (marks)
        request.marks = ImageEditParser::marks(marks);
    request.crop = ImageEditParser::crop(crop);
}

// Works in a fixed order: name the command, turn the arguments into a request, test the output
// path, send, write the file, print. Each failure leaves by exception, so nothing is sent once an
// argument check has failed.
int run(const QString &verb, const QStringList &arguments)
{
    // The verb typed in the terminal is the command's wire name, so no separate table of verbs is
    // kept here.
    const std::optional<CommandRequest::Command> command =
        CommandJson::fromWireName<CommandRequest::Command>(verb.toStdString());
    if (!command)
        usageError(QStringLiteral("Unknown command %1. Run `mirvelta help`.").arg(verb));
    CLIArguments args(arguments);
    // The request is part of args and already holds what the options set, such as copy. The switch
    // below only completes it, and printImageResult later reads the same object.
    CommandRequest &request = args.request;
    request.command = *command;

    switch (*command) {
    case CommandRequest::Command::windows:
        requireNoFiles(args, verb);
        requireNoOutputOptions(args, verb);
        if (args.hasTarget())
            usageError(QStringLiteral("windows lists everything; it takes no target."));
        break;
    case CommandRequest::Command::capture:
        requireNoFiles(args, verb);
        // Image bytes are requested only when there is a file to put them in. With --copy alone
        // neither image nor save is set here; with -o and --copy together image is set and save is
        // not.
        if (args.output)
            request.image = true;
        // With nowhere else to go, the capture lands in the app's save folder.
        if (!args.output && !request.copy.value_or(false))
            request.save = true;
        break;
    case CommandRequest::Command::ocr:
        requireNoOutputOptions(args, verb);
        // The file is optional for ocr. Without one, imagePath stays unset and the target options
        // decide what is read.
        if (!args.files.isEmpty())
            request.imagePath = oneFile(args, verb);
        break;
    case CommandRequest::Command::view:
        requireNoOutputOptions(args, verb);
        request.imagePath = oneFile(args, verb);
        // The text lines printed further down are asked for only with --positions.
        if (args.positions)
            request.withText = true;
        break;
    case CommandRequest::Command::edit:
        request.imagePath = oneFile(args, verb, 2);
        // oneFile has refused a third entry, so there are one or two here, and the second is the
        // JSON text itself.
        if (args.files.size() == 2)
            readMarks(args.files.at(1), request);
        // Unlike capture, edit has no save folder to fall back on, so a destination is compulsory.
        if (!args.output && !request.copy.value_or(false))
            usageError(QStringLiteral("edit needs -o FILE or --copy."));
        if (args.output)
            request.image = true;
        break;
    }

    // Comes after the argument checks, so a wrong argument is reported with status 2 before an
    // unwritable path is reported with 1.
    if (args.output)
        requireWritable(*args.output);
    const CommandResponse reply = CommandClient::send(request);
    if (reply.error)
        throw CommandToolError(*reply.error, 1);
    // Done before any printing and before the JSON branch returns, so -o also takes effect
    // together with --json.
    if (args.output)
        writeImage(*args.output, reply);
    if (args.json) {
        std::fputs(summary(reply, true).append('\n').constData(), stdout);
        return 0;
    }
    switch (*command) {
    case CommandRequest::Command::windows: printListing(reply); break;
    case CommandRequest::Command::ocr: print(reply.text.value_or(QString())); break;
    case CommandRequest::Command::view:
        print(QStringLiteral("%1×%2 pixels at %3 pixels per point")
                  .arg(reply.width.value_or(0))
                  .arg(reply.height.value_or(0))
                  .arg(number(reply.pixelsPerPoint.value_or(1))));
        // The text goes in last, so no later arg call can replace a "%1" that happens to be in it.
        for (const TextLine &line : reply.lines.value_or(std::vector<TextLine>{}))
            print(QStringLiteral("%1,%2 %3×%4  %5")
                      .arg(line.x)
                      .arg(line.y)
                      .arg(line.width)
                      .arg(line.height)
                      .arg(line.text));
        break;
    case CommandRequest::Command::capture:
    case CommandRequest::Command::edit: printImageResult(args, reply); break;
    }
    return 0;
}

} // namespace

// Turns CommandToolError into a message and a status; other exception types pass through. The
// message goes to stderr, which keeps stdout free for results that another program reads.
int runCommand(const QString &verb, const QStringList &arguments)
{
    try {
        return run(verb, arguments);
    } catch (const CommandToolError &error) {
        std::fputs(QStringLiteral("mirvelta: %1\n").arg(error.message).toUtf8().constData(), stderr);
        return error.status;
    }
}

QByteArray summary(const CommandResponse &response, bool indented)
{
    // Works on a copy, since the caller's reply is const and may still be needed with its image.
    CommandResponse text = response;
    text.png.reset();
    text.preview.reset();
    const std::optional<QByteArray> bytes = CommandWire::encode(text);
    if (!bytes)
        return QByteArrayLiteral("{}");
    if (!indented)
        return *bytes;
    // The encoded bytes are parsed again just to lay them out with two spaces per level; the other
    // path returns them as they came.
    return QByteArray::fromStdString(nlohmann::json::parse(bytes->toStdString()).dump(2));
}

QString usage()
{
    return QStringLiteral(
        "Usage: mirvelta COMMAND [OPTIONS]\n"
        "\n"
        "Drives the running Mirvelta app. First turn on \"Allow the command line and AI agents to use\n"
        "Mirvelta\" in Mirvelta Settings → Command Line & AI.\n"
        "\n"
        "Commands:\n"
        "  capture [TARGET] [--frame] [--background] [--copy] [-o FILE]\n"
        "      Captures a display, a part of it or a window. With -o the PNG is written to FILE, with\n"
        "      --copy it goes to the clipboard; with neither it is saved into Mirvelta's save folder.\n"
        "  ocr [TARGET | FILE]\n"
        "      Prints the text on a screen target or in an image file.\n"
        "  windows\n"
        "      Lists the displays and the windows that a target can name.\n"
        "  view FILE [--positions]\n"
        "      Prints the size of an image file; with --positions also its lines of text and their boxes.\n"
        "  edit FILE [MARKS] [--frame] [--background] [--copy] [-o FILE]\n"
        "      Draws marks on an image: MARKS is JSON, a list of marks or {\"marks\": [...], \"crop\": {...}}.\n"
        "  mcp\n"
        "      Serves the Model Context Protocol on standard input and output, for AI agents.\n"
        "  help\n"
        "      Shows this text.\n"
        "\n"
        "Targets (one kind at a time; without one, display 1):\n"
        "  --display N         a display, numbered as `mirvelta windows` lists them\n"
        "  --region X,Y,W,H    a part of that display, in points from its top-left corner\n"
        "  --app NAME          the front window of an application, by name or identifier\n"
        "  --window ID|TITLE   a window by its number or by a part of its title\n"
        "\n"
        "Other options:\n"
        "  --json              prints Mirvelta's answer as JSON\n"
        "  --                  every later argument is a file\n"
        "\n"
        "Exit status: 0 done, 1 Mirvelta refused or could not be reached, 2 wrong arguments.\n");
}

} // namespace Tool
