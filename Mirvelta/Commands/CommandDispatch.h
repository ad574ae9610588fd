#pragma once

#include "Commands/CommandHost.h"
#include "Commands/CommandLimiter.h"
#include "Commands/CommandServer.h"
#include "Commands/CommandTargets.h"
#include "Commands/CommandVocabulary.h"

#include <exception>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

// The controller's side of the command interface: switches the server with `allowsCommands`,
// runs each request on the main thread through its command's handler, lets at most two
// image-producing commands work at once, and turns every failure into an English error reply.
class CommandDispatch : public QObject {
    Q_OBJECT

public:
    explicit CommandDispatch(std::unique_ptr<CommandHost> host, QObject *parent = nullptr);
    ~CommandDispatch() override;

    static QString refusalMessage();
    static QString stoppedWaitingMessage();
    static QString quittingMessage();

    // Options of the servers this dispatch starts (tests name their own peer and deadlines).
    CommandServer::Options serverOptions;

    // Brings the server in line with `allowsCommands`.
    void updateCommandServer();
    // At quit: stops serving and cuts the connections still open.
    void stopServer();
    CommandServer *server() const { return m_server.get(); }
    CaptureConcurrencyLimiter &limiter() { return m_limiter; }

    // One request; never fails: every failure is a reply with `error`.
    QFuture<CommandResponse> handle(const CommandRequest &request, const CommandSession &session);
    void requireCommandsAllowed() const;
    // Fails the command when its client has gone away; passes without a probe.
    static void requireWaitingClient(const CommandSession &session);
    // The reply for a failure; the declined capture also marks the controller.
    CommandResponse errorReply(const std::exception_ptr &error);

    // The `windows` command and the target resolution shared by the capturing commands.
    QFuture<CommandResponse> listing();
    std::vector<DisplayInfo> displayInfos();
    QFuture<std::vector<WindowInfo>> windowInfos();
    QFuture<CommandTargets::Resolved> resolve(const CommandRequest &request);

    // The `capture` command.
    QFuture<CommandResponse> capture(const CommandRequest &request, const CommandSession &session);

    // The commands on image files: text of a file or a screen target, an image's facts, and
    // an image cropped, marked, dressed and delivered.
    QFuture<CommandResponse> recognize(const CommandRequest &request);
    QFuture<CommandResponse> viewImage(const CommandRequest &request);
    QFuture<CommandResponse> editImage(const CommandRequest &request, const CommandSession &session);

    // A reduced image whose long side is at most `longSide` pixels: PNG while that stays within
    // 3 MiB, else JPEG over white. Any thread. Throws CaptureFailure::encodingFailed.
    static std::pair<QByteArray, QString> preview(const QImage &image, int64_t longSide);
    static constexpr qsizetype previewPNGLimit = 3145728;
    // Where a pin or a desk for an image of `pixels` shows: centred on `area` (global points),
    // shrunk to 80 % of it when larger, never enlarged, on whole points.
    static QRectF placeOnScreen(QSize pixels, double scale, const QRectF &area);

private:
    // The reply with the image as PNG and/or a preview, when asked, encoded off the main thread.
    static QFuture<CommandResponse> withImage(const CommandResponse &reply, const QImage &image, double scale, bool png,
                                              std::optional<int64_t> previewSide);
    QFuture<CommandResponse> job(const CommandRequest &request, const CommandSession &session);

    std::unique_ptr<CommandHost> m_host;
    std::unique_ptr<CommandServer> m_server;
    CaptureConcurrencyLimiter m_limiter;
};
