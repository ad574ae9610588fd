#pragma once

#include <functional>
#include <optional>
#include <QFuture>
#include <QList>
#include <QMessageBox>
#include <QString>

// One piece of work a quit would lose: the question when it is alone, its explanation, and the
// line that stands for it among several.
struct UnfinishedWork {
    QString message;
    QString detail;
    QString item;
};

// Asks before a quit that would lose work. Features add a source each: what they would lose, and
// how to bring it to the front when the user keeps the app running.
class QuitGuard {
public:
    struct Source {
        std::function<std::optional<UnfinishedWork>()> unit;
        // Shows the source's first piece of work; false when it has none.
        std::function<bool()> show;
    };
    using ShowAlert = std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *)>;

    explicit QuitGuard(ShowAlert showAlert);

    // Sources are asked in the order they were added.
    void addSource(Source source);
    QList<UnfinishedWork> collect() const;

    // Calls `quit` at once when nothing would be lost; otherwise asks, and calls it only on "退出".
    // A cancelled quit forgets a pending relaunch and shows the first piece of work.
    void ask(const std::function<void()> &quit);
    bool isAsking() const { return m_asking; }

    struct Question {
        QString message;
        QString informative;
    };
    static Question question(const QList<UnfinishedWork> &units);

    // The recording's unit: at most one, a running recording before an export before editors never
    // exported.
    static std::optional<UnfinishedWork> recordingUnit(bool recording, bool exporting, int unexported);
    static UnfinishedWork deskUnit();
    static UnfinishedWork recognizedTextUnit();

private:
    ShowAlert m_showAlert;
    QList<Source> m_sources;
    bool m_asking = false;
};
