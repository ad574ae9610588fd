#pragma once

#include <chrono>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

// One stored capture, and one element of the history's index file.
struct HistoryEntry {
    QUuid id;
    // Seconds since 2001-01-01 00:00:00 UTC, as the index stores it.
    double date = 0;
    std::optional<QString> appName;
    std::optional<QString> bundleID; // the window class, under the index file's key
    // Where the capture lay on screen, in points; none when it had no place on screen.
    std::optional<QRectF> region;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    // Pixels per point.
    double scale = 2;
    bool starred = false;
    // Recognised text: none until a recognition has run; empty when it found nothing.
    std::optional<QString> text;
    // The text is the whole capture's. Texts stored without it were cut short by an older reader:
    // they serve search until the capture has been read again.
    bool textComplete = false;
    // Recognitions of this entry that failed; past a few, it is not tried again.
    int textFailures = 0;

    bool operator==(const HistoryEntry &) const = default;

    // The line shown with a capture: "刚刚" under a minute, else the age in the largest whole
    // unit, then " · " and the app name when there is one.
    QString caption(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    // The search test: the trimmed query is empty, or the app name or the text contains it
    // (case-insensitive).
    bool matches(const QString &query) const;

    QDateTime dateTime() const;
    static double referenceSeconds(std::chrono::system_clock::time_point time);
    static double referenceSeconds(const QDateTime &time);

    nlohmann::json toJson() const;
    // Reads one index element; none when it is not an object or lacks a usable id or date. Every
    // other key falls back to its default when missing or malformed.
    static std::optional<HistoryEntry> fromJson(const nlohmann::json &element);
};

// The one form of ids in file names and in the index: 36 upper-case hexadecimal digits and hyphens.
namespace HistoryId {
QString canonical(const QUuid &id);
// Accepts exactly 8-4-4-4-12 hexadecimal digits of either case; nothing else (no braces, no
// spaces, no other length), so a parsed id can only ever name a file inside the history folder.
std::optional<QUuid> parse(QStringView text);
} // namespace HistoryId

// The whole index file: a JSON array of entries, newest first.
namespace HistoryIndex {
struct Reading {
    QList<HistoryEntry> entries; // newest first, equal dates in file order
    int dropped = 0; // elements that could not be read
    int duplicates = 0; // elements whose id an earlier (newer) one had; left out
};
// None when the bytes are not JSON or the top level is not an array.
std::optional<Reading> decode(const QByteArray &bytes);
QByteArray encode(const QList<HistoryEntry> &entries);
// Stable, newest first.
void sortNewestFirst(QList<HistoryEntry> &entries);
} // namespace HistoryIndex
