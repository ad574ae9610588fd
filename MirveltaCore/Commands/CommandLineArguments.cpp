/*
 * Reads the tool's options in one pass from left to right into a capture request, the tool's own
 * settings and a list of files. Strict helpers turn option text into integers and rectangles and
 * return nullopt for bad input, which the constructor reports as a CommandToolError naming the
 * option. Conflicts between options are checked after the pass, so their order on the command line
 * does not matter.
 */
#include "Commands/CommandLineArguments.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

constexpr int usageStatus = 2;

[[noreturn]] void fail(const QString &message) { throw CommandToolError(message, usageStatus); }

} // namespace

// Returns nullopt for empty text, a lone sign, blanks or a value out of range; `+7` and `007` both
// give 7.
std::optional<int64_t> decimalInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range is one larger.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580,
        // a digit 8 gives the limit -922337203685477580 and passes, reaching the minimum exactly;
        // a digit 9 gives -922337203685477579 and is refused.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // 9223372036854775808 without a minus sign has no positive int64_t, and negating it would
    // overflow.
    if (value == std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return -value;
}

namespace {

// The C library's reading of a number, in the C locale whatever the process's locale says.
std::optional<double> cNumber(const QString &piece)
{
    // Created once, on first use, and kept for the life of the process. A locale with a decimal
    // comma would otherwise make strtod stop at the point in 1.5.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = piece.toUtf8();
    // strtod skips leading white space by itself, so it is refused beforehand.
    if (!cLocale || bytes.isEmpty() || std::strchr(" \t\n\v\f\r", bytes[0]) || bytes.contains('\0'))
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The whole text must be consumed: `10px` stops at the p and is refused.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Blanks around the numbers are allowed, as in `0, 0, 800, 600`. X and Y may be negative; width
// and height must be above zero.
std::optional<CommandRect> region(const QString &value)
{
    // Empty pieces are kept so that `0,,0,800,600` counts as five and fails, rather than passing
    // as four.
    const QStringList pieces = value.split(u',', Qt::KeepEmptyParts);
    if (pieces.size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> number = cNumber(trimmedBlanks(pieces[i]));
        // strtod also accepts `inf` and `nan`, and returns infinity on overflow; none of these can
        // be a coordinate.
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        n[i] = *number;
    }
    if (!(n[2] > 0) || !(n[3] > 0))
        return std::nullopt;
    return CommandRect{n[0], n[1], n[2], n[3]};
}

} // namespace

// Options and files may be mixed, and a repeated option with a value keeps the last one. After
// `--`, arguments are files even when they begin with a dash.
CLIArguments::CLIArguments(const QStringList &arguments)
{
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (onlyFiles) {
            files << argument;
            continue;
        }
        // Advances the loop index, so the value is not read again as an option. It is taken
        // whatever it looks like, which lets `--region -10,0,800,600` work; call this once per
        // option.
        auto value = [&]() -> const QString & {
            if (i + 1 >= arguments.size())
                fail(argument + QLatin1String(" needs a value."));
            return arguments[++i];
        };
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--app")) {
            const QString &v = value();
            if (v.isEmpty())
                fail(QStringLiteral("--app needs a non-empty value."));
            request.app = v;
        } else if (argument == QLatin1String("--window")) {
            const QString &v = value();
            if (v.isEmpty())
                fail(QStringLiteral("--window needs a non-empty value."));
            request.window = v;
        } else if (argument == QLatin1String("--display")) {
            const std::optional<int64_t> n = decimalInteger(value());
            if (!n || *n < 1)
                fail(QStringLiteral("--display needs a number from 1, as `mirvelta windows` lists them."));
            request.display = n;
        } else if (argument == QLatin1String("--region")) {
            const std::optional<CommandRect> rect = region(value());
            if (!rect)
                fail(QStringLiteral("--region needs X,Y,WIDTH,HEIGHT in points, such as 0,0,800,600."));
            request.region = rect;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            const QString &v = value();
            // Only the test trims; the path is kept as given, with its outer blanks.
            if (v.trimmed().isEmpty())
                fail(argument + QLatin1String(" cannot be empty."));
            output = v;
        } else if (argument == QLatin1String("--copy")) {
            request.copy = true;
        } else if (argument == QLatin1String("--frame")) {
            request.frame = true;
        } else if (argument == QLatin1String("--background")) {
            request.background = true;
        } else if (argument == QLatin1String("--json")) {
            json = true;
        } else if (argument == QLatin1String("--positions")) {
            positions = true;
        } else if (argument.startsWith(u'-')) {
            // Must come after the known options. A lone `-` also ends here.
            fail(QLatin1String("Unknown option ") + argument + QLatin1String(". Run `mirvelta help`."));
        } else {
            files << argument;
        }
    }
    // --app may be combined with --window, and --display with --region; only a mix of the two
    // pairs is refused.
    if ((request.app || request.window) && (request.display || request.region))
        fail(QStringLiteral("Choose either a window (--app, --window) or a part of a display (--display, "
                            "--region), not both."));
}

bool CLIArguments::hasTarget() const { return request.app || request.window || request.display || request.region; }

bool CLIArguments::hasCaptureOnlyOptions() const
{
    // Comparing with true makes an unset switch count as off. `json` and `positions` are not part
    // of this test.
    return output || request.copy == true || request.frame == true || request.background == true;
}
