/*
 * Turns captures into the JSON of the history index and back, and derives the age line, search
 * test and dates of one entry. HistoryIndex::decode feeds each array element to
 * HistoryEntry::fromJson while the parser is still running, then sorts and removes repeated ids,
 * which relies on that order. HistoryIndex::encode writes entries in the order given and does not
 * sort. Only an unusable id or date costs an entry; other keys fall back to defaults.
 */
#include "History/HistoryEntry.h"

#include "Localization/Localization.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <QSet>

using json = nlohmann::json;

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds: the index's date origin.
constexpr double referenceEpoch = 978307200.0;

QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::optional<QString> optionalString(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return fromUtf8(it->get_ref<const std::string &>());
}

std::optional<double> number(const json &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// A whole number within 64 bits; a fractional or out-of-range number is no integer.
std::optional<qint64> integer(const json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u <= std::uint64_t(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 9.2e18 lies just under 2^63, so the cast cannot overflow. 3.0 passes as 3; 3.5 differs
        // from its truncation and gives none.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

// Mirrors the shape toJson writes: [[10, 20], [300, 200]] is a 300 by 200 rectangle at (10, 20).
// One bad number discards the whole region.
std::optional<QRectF> readRegion(const json &object)
{
    const auto it = object.find("region");
    if (it == object.end() || !it->is_array() || it->size() != 2)
        return std::nullopt;
    const json &origin = (*it)[0];
    const json &size = (*it)[1];
    if (!origin.is_array() || origin.size() != 2 || !size.is_array() || size.size() != 2)
        return std::nullopt;
    const auto x = number(origin[0]), y = number(origin[1]), w = number(size[0]), h = number(size[1]);
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRectF(*x, *y, *w, *h);
}

// Line breaks are not included, so a newline at either end stays part of the query.
bool isTrimmedSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

} // namespace

// The range test is negated so that NaN also gives an invalid QDateTime.
QDateTime HistoryEntry::dateTime() const
{
    // A date read from a file may be any number; beyond ±300,000 years there is no date to show.
    if (!(std::abs(date) < 1e13))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((date + referenceEpoch) * 1000.0)), Qt::UTC);
}

double HistoryEntry::referenceSeconds(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    return duration<double>(time.time_since_epoch()).count() - referenceEpoch;
}

double HistoryEntry::referenceSeconds(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0 - referenceEpoch;
}

QString HistoryEntry::caption(std::chrono::system_clock::time_point now) const
{
    const double age = referenceSeconds(now) - date;
    QString text;
    // Negated so that a date in the future, or one that is not a number, also reads as just now.
    if (!(age >= 60)) {
        text = L("刚刚");
    } else {
        // Units have fixed lengths: 29 days gives 4 weeks (29 / 7 = 4.1), 30 days 1 month, and 364
        // days 12 months (364 / 30 = 12.1).
        const double minutes = age / 60, hours = minutes / 60, days = hours / 24;
        // The cap keeps an absurdly old date from overflowing the 64-bit cast.
        const auto whole = [](double v) { return qint64(std::floor(std::min(v, 1e15))); };
        if (hours < 1)
            text = L("%ld 分钟前", whole(minutes));
        else if (days < 1)
            text = L("%ld 小时前", whole(hours));
        else if (days < 7)
            text = L("%ld 天前", whole(days));
        else if (days < 30)
            text = L("%ld 周前", whole(days / 7));
        else if (days < 365)
            text = L("%ld 个月前", whole(days / 30));
        else
            text = L("%ld 年前", whole(days / 365));
    }
    if (appName)
        text += QStringLiteral(" · ") + *appName;
    return text;
}

bool HistoryEntry::matches(const QString &query) const
{
    // Trimming only moves two indices; spaces inside the query stay and must match literally.
    qsizetype from = 0, to = query.size();
    while (from < to && isTrimmedSpace(query[from]))
        ++from;
    while (to > from && isTrimmedSpace(query[to - 1]))
        --to;
    const QStringView q = QStringView(query).sliced(from, to - from);
    if (q.isEmpty())
        return true;
    return (appName && appName->contains(q, Qt::CaseInsensitive)) || (text && text->contains(q, Qt::CaseInsensitive));
}

// Unset optionals are left out, so that none and an empty string are still distinct when fromJson
// reads them back.
json HistoryEntry::toJson() const
{
    json o = json::object();
    o["id"] = HistoryId::canonical(id).toStdString();
    o["date"] = date;
    if (appName)
        o["appName"] = appName->toStdString();
    if (bundleID)
        o["bundleID"] = bundleID->toStdString();
    if (region)
        o["region"] =
            json::array({json::array({region->x(), region->y()}), json::array({region->width(), region->height()})});
    o["pixelWidth"] = pixelWidth;
    o["pixelHeight"] = pixelHeight;
    o["scale"] = scale;
    o["starred"] = starred;
    if (text)
        o["text"] = text->toStdString();
    if (text && textComplete)
        o["textComplete"] = true;
    if (textFailures > 0)
        o["textFailures"] = textFailures;
    return o;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto idIt = element.find("id");
    const auto dateIt = element.find("date");
    if (idIt == element.end() || !idIt->is_string() || dateIt == element.end())
        return std::nullopt;
    const auto id = HistoryId::parse(fromUtf8(idIt->get_ref<const std::string &>()));
    const auto date = number(*dateIt);
    if (!id || !date)
        return std::nullopt;

    HistoryEntry e;
    e.id = *id;
    e.date = *date;
    e.appName = optionalString(element, "appName");
    e.bundleID = optionalString(element, "bundleID");
    e.region = readRegion(element);
    // The key is checked first because operator[] on a const object requires it to exist. The
    // pointer refers into element.
    const auto field = [&](const char *key) { return element.contains(key) ? &element[key] : nullptr; };
    if (const json *w = field("pixelWidth"))
        e.pixelWidth = integer(*w).value_or(0);
    if (const json *h = field("pixelHeight"))
        e.pixelHeight = integer(*h).value_or(0);
    // A scale that is not a finite positive number would divide sizes by zero or worse.
    if (const json *s = field("scale"); s && number(*s) && std::isfinite(*number(*s)) && *number(*s) > 0)
        e.scale = *number(*s);
    if (const json *st = field("starred"); st && st->is_boolean())
        e.starred = st->get<bool>();
    e.text = optionalString(element, "text");
    // Needs e.text to be read already: without a text the flag stays false.
    if (const json *c = field("textComplete"); c && c->is_boolean())
        e.textComplete = e.text && c->get<bool>();
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: 5000 becomes 1000, -3
    // becomes 0.
    if (const json *f = field("textFailures"))
        e.textFailures = int(std::clamp<qint64>(integer(*f).value_or(0), 0, 1000));
    return e;
}

QString HistoryId::canonical(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> HistoryId::parse(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString returns the null id on failure and also for the null id's own text; comparing the
    // text tells them apart.
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

// Element by element: a large index never stands in memory as one parsed tree.
std::optional<HistoryIndex::Reading> HistoryIndex::decode(const QByteArray &bytes)
{
    Reading reading;
    bool topIsArray = false;
    // Depth counts the enclosing containers: the top array starts at depth 0 and its elements
    // complete at depth 1.
    const json::parser_callback_t take = [&](int depth, json::parse_event_t event, json &parsed) {
        if (depth == 0 && event == json::parse_event_t::array_start)
            topIsArray = true;
        using enum json::parse_event_t;
        // Deeper values are kept so that an element is whole at its end event. A bare number or
        // string arrives as value and counts as dropped.
        if (depth != 1 || (event != object_end && event != array_end && event != value))
            return true;
        if (auto entry = HistoryEntry::fromJson(parsed))
            reading.entries.append(std::move(*entry));
        else
            ++reading.dropped;
        return false;
    };
    // The last argument turns exceptions off; a syntax error shows as a discarded document.
    const json document = json::parse(bytes.begin(), bytes.end(), take, false);
    // Entries gathered before a syntax error are given up too, so a truncated file never yields a
    // partial list. Members of a top-level object also reach the callback at depth 1, hence
    // topIsArray.
    if (document.is_discarded() || !topIsArray || !document.is_array())
        return std::nullopt;
    sortNewestFirst(reading.entries);
    // One entry per id: two would share one image file, and deleting either would take it.
    QSet<QUuid> seen;
    seen.reserve(reading.entries.size());
    // Newest first means the first entry met under an id is the one to keep: of dates 50 and 40,
    // 40 goes.
    reading.duplicates = int(reading.entries.removeIf([&](const HistoryEntry &e) {
        if (seen.contains(e.id))
            return true;
        seen.insert(e.id);
        return false;
    }));
    return reading;
}

QByteArray HistoryIndex::encode(const QList<HistoryEntry> &entries)
{
    std::string text = "[";
    for (const HistoryEntry &e : entries) {
        if (text.size() > 1)
            text += ',';
        // Invalid UTF-8 is replaced by U+FFFD, where the default handler would throw and no index
        // would be produced.
        text += e.toJson().dump(-1, ' ', false, json::error_handler_t::replace);
    }
    text += ']';
    return QByteArray(text.data(), qsizetype(text.size()));
}

void HistoryIndex::sortNewestFirst(QList<HistoryEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.date > b.date; });
}
