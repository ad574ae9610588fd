#pragma once

#include <functional>
#include <optional>
#include <QList>
#include <QSizeF>
#include <QString>

// A MacBook for the drawn frame: its family and screen proportions.
struct MacBookModel {
    enum class Family { air, pro };

    QString id;
    QString name; // localised
    Family family = Family::pro;
    double aspect = 1.6; // screen width / height
    std::optional<QSizeF> notch; // fractions of the screen's width and height

    bool operator==(const MacBookModel &) const = default;

    static const QList<MacBookModel> &catalog();
    static std::optional<MacBookModel> find(const QString &id);

    // What the desktop says about the machine, gathered by the platform layer.
    struct BuiltInScreen {
        QSizeF physicalMillimetres;
        QSizeF frame; // points
        bool mirrored = false;
        double safeTopInset = 0; // a notch's height in points; X11 reports none
        std::optional<double> auxiliaryLeftWidth, auxiliaryRightWidth;
    };
    struct Inputs {
        QString hardwareModel; // the machine's model identifier (DMI product name)
        std::optional<BuiltInScreen> builtIn;
    };

    struct Detection;
    static Detection detect(const Inputs &inputs);
    // The cached detection, else detects with `probe`; only a sure, unmirrored result is cached.
    static Detection current(const std::function<Inputs()> &probe);
};

struct MacBookModel::Detection {
    MacBookModel model;
    QString label; // localised: how the model was found
    bool isFallbackOrMirrored = false;
};
