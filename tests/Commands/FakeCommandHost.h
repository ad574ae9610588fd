/*
 * Stands in for the real host by answering from public fields that a test sets before or during a
 * command. Most requests append a line to calls, so a test can compare both what was asked and in
 * what order; plain queries such as screens() or hasScreenAccess() leave no line. The asynchronous
 * methods return futures that are already finished, except for screenshots under holdShots, which
 * finish when releaseShot() runs.
 */
#pragma once

// A command host whose screens, windows and captures the test decides, and which records what the
// handlers asked of it.
#include "Commands/CommandHost.h"

#include <deque>
#include <functional>
#include <QPromise>
#include <QStringList>

class FakeCommandHost : public CommandHost {
public:
    bool allows = true;
    bool access = true;
    std::optional<QString> folder;
    // The screens sit side by side: Side starts at x 1000, where Main ends.
    QList<CommandScreen> screenList{{1u, QStringLiteral("Main"), QRectF(0, 0, 1000, 800), 2},
                                    {2u, QStringLiteral("Side"), QRectF(1000, 0, 800, 600), 1}};
    QList<WindowCandidate> candidates;
    QSize shotSize{200, 100};
    double shotScale = 2;
    // When set, each screenshot waits for the test to finish its promise.
    bool holdShots = false;
    std::deque<std::shared_ptr<QPromise<CaptureEngine::Shot>>> heldShots;
    std::function<void()> failShot;
    // Invalid by default, which makes dress() hand the image back unscaled.
    QSize dressedSize;
    bool hasDesk = true;
    QList<QRectF> pinFrames;
    QStringList calls;

    bool allowsCommands() const override { return allows; }
    void turnOffCommands() override
    {
        // Later allowsCommands() calls answer false, so handlers see the switch take effect.
        allows = false;
        calls << QStringLiteral("off");
    }
    void showToast(const QString &text, const QString &) override { calls << QStringLiteral("toast ") + text; }
    bool hasScreenAccess() override { return access; }
    void captureSucceeded() override { calls << QStringLiteral("succeeded"); }
    void markCaptureDeclined() override { calls << QStringLiteral("declined"); }
    void flashCommandCapture() override { calls << QStringLiteral("flash"); }
    std::optional<QString> saveFolder() override { return folder; }
    QList<CommandScreen> screens() override { return screenList; }
    QFuture<QList<WindowCandidate>> windowCandidates() override { return QtFuture::makeReadyFuture(candidates); }

    QFuture<CaptureEngine::Shot> screenshot(const CaptureTarget &) override
    {
        calls << QStringLiteral("screenshot");
        auto promise = std::make_shared<QPromise<CaptureEngine::Shot>>();
        promise->start();
        if (holdShots) {
            // The deque shares ownership, since destroying an unfinished QPromise would cancel its
            // future.
            heldShots.push_back(promise);
            return promise->future();
        }
        // Finished before the future is returned, so the caller gets a result or an exception at
        // once.
        finishShot(*promise);
        return promise->future();
    }
    void finishShot(QPromise<CaptureEngine::Shot> &promise)
    {
        try {
            // Read when the shot finishes, not when it is requested, so a test can still make a
            // held shot fail. A throw from failShot skips the image and ends up in the future.
            if (failShot)
                failShot();
            QImage image(shotSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            promise.addResult(CaptureEngine::Shot{image, shotScale});
        } catch (...) {
            promise.setException(std::current_exception());
        }
        // Needed after a result and after an exception alike, or whoever waits on the future would
        // never continue.
        promise.finish();
    }
    // Lets the oldest held screenshot finish.
    void releaseShot()
    {
        auto promise = heldShots.front();
        // Needs a held shot. It leaves the queue before finishing, so a continuation that requests
        // another one finds the queue up to date.
        heldShots.pop_front();
        finishShot(*promise);
    }

    QFuture<QImage> dress(const QImage &image, double, bool frame, bool background) override
    {
        // The flags are logged as digits: frame without background gives "dress 1 0".
        calls << QStringLiteral("dress %1 %2").arg(frame).arg(background);
        return QtFuture::makeReadyFuture(dressedSize.isValid() ? image.scaled(dressedSize) : image);
    }
    QFuture<QString> save(const QImage &, double, const QString &in) override
    {
        calls << QStringLiteral("save");
        // No file is written; a folder "/tmp" just yields "/tmp/shot.png".
        return QtFuture::makeReadyFuture(in + QStringLiteral("/shot.png"));
    }
    QFuture<void> copy(const QImage &, double) override
    {
        calls << QStringLiteral("copy");
        return QtFuture::makeReadyFuture();
    }
    void keepInHistory(const QImage &, double) override { calls << QStringLiteral("history"); }
    void pin(const QImage &image, const QRectF &frame, double, const QSizeF &) override
    {
        calls << QStringLiteral("pin %1x%2").arg(image.width()).arg(image.height());
        pinFrames << frame;
    }
    bool canOpenDesk() const override { return hasDesk; }
    void openDesk(const QImage &image, double, const QRectF &, const std::vector<Annotation> &marks) override
    {
        calls << QStringLiteral("desk %1x%2 with %3 marks").arg(image.width()).arg(image.height()).arg(marks.size());
    }
};
