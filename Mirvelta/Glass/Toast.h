#pragma once

#include "Common/OneShotTimer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The one transient notice: a dark glass pill at the top right of the screen under the pointer, with
// a symbol, one line of text and, for a file, a button that shows the file in the file manager.
// A new notice replaces the visible one at once. Main thread only.
class Toast : public QObject {
    Q_OBJECT
public:
    // How long a notice stays, and the timer that measures it.
    struct Options {
        std::chrono::milliseconds plainDuration{2200};
        std::chrono::milliseconds fileDuration{4500};
        OneShotTimerFactory makeTimer = OneShotTimer::make;
    };

    explicit Toast(QObject *parent = nullptr);
    explicit Toast(Options options, QObject *parent = nullptr);
    ~Toast() override;

    // `text` is already localised. With a file the notice takes clicks and stays longer.
    void show(const QString &text, const QString &symbol, const std::optional<QString> &file = std::nullopt);
    // Removes the visible notice at once and forgets its file.
    void close();
    // The button's action: shows the file, then closes.
    void reveal();

    QWidget *panel() const { return m_panel; }
    std::optional<QString> openURL() const { return m_openURL; }

    // Height, and the width rule for a label and an optional button of these fitting widths,
    // inside a visible screen area this wide.
    static constexpr int height = 42;
    static int width(int labelWidth, std::optional<int> buttonWidth, int visibleWidth);

private:
    Options m_options;
    std::unique_ptr<OneShotTimer> m_hideTimer;
    QPointer<QWidget> m_panel;
    std::optional<QString> m_openURL;
};
