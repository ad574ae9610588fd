#pragma once

#include "FakePreviewPlayer.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "TestEnvironment.h"

#include <functional>
#include <memory>
#include <QFile>
#include <QPromise>
#include <QStringList>
#include <QTemporaryDir>

// A model over a 10 s clip whose player is a fake the test drives. The raw movie is a few bytes
// unless `writeRaw` writes a real one; exports go to `folder` (none: the folder choice is
// cancelled); the save panel is a fake the test answers through `choice`, or the real one.
struct Editor {
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir dir;
    FakePreviewPlayer *player = nullptr;
    int beeps = 0;
    QStringList alerts;
    std::optional<QString> folder;
    std::optional<QString> saveFolder; // the set save folder, for the save panel's start
    int asks = 0; // save panels and folder choices asked for
    QStringList suggestions; // the files the fake save panels were opened on
    std::shared_ptr<QPromise<std::optional<QString>>> choice; // the last panel's, answered by the test
    std::unique_ptr<RecordingEditorModel> model;

    enum Panel { fakePanel, realPanel };
    Editor(RecordedClip clip, const std::function<void(const QString &path)> &writeRaw)
        : Editor(std::move(clip), fakePanel, writeRaw)
    {}
    explicit Editor(RecordedClip clip = {}, Panel panel = fakePanel,
                    const std::function<void(const QString &path)> &writeRaw = {})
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
        services.saveFolder = [this] { return saveFolder; };
        services.presentExportError = [this](const QString &text) { alerts << text; };
        if (panel == fakePanel)
            services.chooseFile = [this](QWidget *, const QString &suggested) {
                ++asks;
                suggestions << suggested;
                choice = std::make_shared<QPromise<std::optional<QString>>>();
                choice->start();
                return choice->future();
            };
        const auto chooseFolder = [this] {
            ++asks;
            return QtFuture::makeReadyFuture(folder);
        };
        model = std::make_unique<RecordingEditorModel>(clip, chooseFolder, nullptr, services);
    }
    bool rawExists() const { return QFile::exists(model->clip().path); }
};
