#pragma once

#include "Common/OneShotTimer.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>

// The state of one recognised-text window: the text as recognised and as edited, the selection,
// and the copy note of the status line. Main thread only.
class RecognizedTextModel : public QObject {
    Q_OBJECT

public:
    // What copying needs from the app; tests put their own clipboard, beep and timers here.
    struct Services {
        // Throws when the clipboard refuses the text.
        std::function<void(const QString &)> copyText;
        std::function<void()> beep;
        OneShotTimerFactory timers;
    };
    static Services appServices();

    static constexpr std::chrono::milliseconds noteDuration{1600};

    explicit RecognizedTextModel(const QString &text, Services services = appServices(), QObject *parent = nullptr);
    ~RecognizedTextModel() override;

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // In UTF-16 units, as the editor reports it.
    int selectionStart() const { return m_selectionStart; }
    int selectionLength() const { return m_selectionLength; }
    void setSelection(int start, int length);
    const std::optional<QString> &copied() const { return m_copied; }

    // Edited and not copied whole since.
    bool hasUnsavedEdits() const;
    QString selectedText() const;
    // Lines holding something other than white space.
    static int lineCount(const QString &text);
    // Characters as the user perceives them.
    static int characterCount(const QString &text);

    bool copySelection();
    bool copyAll();
    // Copies everything and closes the window; nothing happens with empty text or a refused copy.
    void copyAllAndClose();

    // Closes the window without asking; set by the window.
    std::function<void()> close;

signals:
    void changed();

private:
    bool copy(const QString &text, const std::optional<QString> &note);

    Services m_services;
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionLength = 0;
    std::optional<QString> m_copied;
    std::unique_ptr<OneShotTimer> m_copiedReset;
    const QString m_recognized;
    std::optional<QString> m_copiedWhole;
};
