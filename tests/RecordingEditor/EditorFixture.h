#pragma once

#include "FakePreviewPlayer.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "TestEnvironment.h"

#include <functional>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A model over a 10 s clip whose player is a fake the test drives. The raw movie is a few bytes
// unless `writeRaw` writes a real one; exports go to `folder` (none: the folder choice is
// cancelled).
struct Editor {
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir dir;
    FakePreviewPlayer *player = nullptr;
    int beeps = 0;
    QStringList alerts;
    std::optional<QString> folder;
    std::unique_ptr<RecordingEditorModel> model;

    explicit Editor(RecordedClip clip = {}, const std::function<void(const QString &path)> &writeRaw = {})
    {
        clip.path = dir.filePath(QStringLiteral("raw.mov"));
        if (writeRaw) {
            writeRaw(clip.path);
        } else {
            QFile raw(clip.path);
            raw.open(QIODevice::WriteOnly);
            raw.write("raw");
            raw.close();
        }
        if (clip.duration == 0)
            clip.duration = 10;
        if (clip.pixelSize.isEmpty())
            clip.pixelSize = QSizeF(1920, 1080);
        RecordingEditorModel::Services services;
        services.makePlayer = [this](const QString &) {
            auto fake = std::make_unique<FakePreviewPlayer>();
            player = fake.get();
            return fake;
        };
        services.beep = [this] { ++beeps; };
        services.presentExportError = [this](const QString &text) { alerts << text; };
        model = std::make_unique<RecordingEditorModel>(
            clip, [this] { return QtFuture::makeReadyFuture(folder); }, nullptr, services);
    }
    bool rawExists() const { return QFile::exists(model->clip().path); }
};
