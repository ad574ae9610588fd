#pragma once

#include "Beautify/DeviceColor.h"

#include <optional>
#include <QByteArray>
#include <QString>

enum class BackgroundKind { solid, image };

// How a capture is dressed: frame and backdrop switches, which backdrop, which drawn device and
// how much padding. Identifiers only; the catalogues resolve them, each with its own fallback.
struct BeautifyStyle {
    bool frameOn = false;
    bool backgroundOn = false;
    BackgroundKind backgroundKind = BackgroundKind::solid;
    QString colorID = defaultColorID();
    QString imageID = defaultImageID();
    std::optional<QString> modelID; // absent: the detected model
    DeviceColor deviceColor = DeviceColor::silver;
    std::optional<QString> frameImageID;
    int padding = 1; // meaningful 0...2; stored as given

    bool isPlain() const { return !frameOn && !backgroundOn; }
    double paddingFraction() const;

    // The persisted JSON object. Decoding starts from the default and is lenient per key: a
    // missing or null key keeps its default, an unknown kind or colour name keeps its default, but
    // a value of the wrong JSON type fails the whole decoding (nullopt).
    QByteArray encoded() const;
    static std::optional<BeautifyStyle> decoded(const QByteArray &json);

    bool operator==(const BeautifyStyle &) const = default;

    static QString defaultColorID();
    static QString defaultImageID();
};
