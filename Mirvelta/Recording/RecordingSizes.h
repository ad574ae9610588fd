#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QVariant>

// The common recording sizes: the presets and up to six the user saved ("recordSavedSizes", newest
// first, as [width, height] pairs).
namespace RecordingSizes {

struct Size {
    int width = 0;
    int height = 0;
    std::optional<QString> name;
    bool operator==(const Size &) const = default;
    // "1920 × 1080", then two spaces and the name when there is one.
    QString title() const;
};

constexpr int savedLimit = 6;

QList<Size> presets();
// A stored value of the wrong shape reads as none; single bad entries are skipped.
QList<Size> decode(const QVariant &stored);
QList<Size> saved();
void setSaved(const QList<Size> &sizes);
// The current size first, once, keeping at most the limit.
QList<Size> withSaved(QList<Size> saved, int width, int height);

} // namespace RecordingSizes
