// From a screen recording to a styled MP4 in one editor window: three seconds of the test's X
// screen recorded, the editor opened on them as after a stop, the backdrop changed, a zoom added
// with its key, and the movie exported at full HD into the save folder.
#include "Beautify/BackgroundColor.h"
#include "Localization/Localization.h"
#include "RecordingEditor/PlayerSurface.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingEditors.h"
#include "RecordingEditor/RecordingEditorView.h"
#include "TestEnvironment.h"
#include "X11ScreenRecorder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QRect area(100, 80, 640, 360);

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

} // namespace

TEST(RecordingEditorRoad, ARecordingStyledZoomedAndExportedAtFullHD)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    AppLanguage::install();
    QTemporaryDir saveFolder;
    QTemporaryDir raws;
    run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#336699")});

    // Something to record: a window with text, and a click on it halfway.
    QLabel scene(QStringLiteral("Mirvelta 录屏"));
    scene.setWindowFlag(Qt::X11BypassWindowManagerHint);
    scene.setAlignment(Qt::AlignCenter);
    scene.setStyleSheet(QStringLiteral("background: #f4f1e8; color: #202020; font-size: 48px;"));
    scene.setGeometry(area);
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene));
    QTest::qWait(300);

    X11ScreenRecorder recorder;
    ScreenRecorder::Setup setup;
    setup.pixels = area;
    setup.frameSize = area.size();
    setup.path = raws.filePath(QStringLiteral("raw.mov"));
    recorder.start(setup);
    QElapsedTimer recording;
    recording.start();
    QTest::qWait(1500);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(area.center().x()),
                                    QString::number(area.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(1500);
    const RecordedClip clip = recorder.stop();
    const double recorded = double(recording.elapsed()) / 1000;
    scene.hide();
    // A loaded machine runs the click late: the clip is as long as the recording really was.
    ASSERT_NEAR(clip.duration, recorded, 0.3);

    RecordingEditors::Hooks hooks;
    hooks.chooseFolder = [&] { return QtFuture::makeReadyFuture(std::optional<QString>(saveFolder.path())); };
    QStringList exported;
    hooks.exported = [&](const QString &file) { exported << file; };
    hooks.showAlert = [](QMessageBox *alert) {
        ADD_FAILURE() << "asked: " << alert->text().toStdString();
        alert->deleteLater();
        return QtFuture::makeReadyFuture(QMessageBox::RejectRole);
    };
    RecordingEditors editors(hooks);
    RecordingEditorWindow *window = editors.open(clip);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    RecordingEditorModel &model = window->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->view().playerSurface()->frame().isNull(); }, 15000))
        << "the preview shows nothing";

    const BackgroundColor &backdrop = BackgroundColor::presets().at(2);
    RecordingLook look = model.look();
    look.setBackgroundChoice(RecordingBackground(RecordingBackground::color, backdrop.id));
    look.resolution = ExportResolution::fullHD;
    model.setLook(look);
    model.seek(0.4, false);
    const qsizetype zooms = model.segments().size();
    QTest::keyClick(window, Qt::Key_Z);
    ASSERT_EQ(model.segments().size(), zooms + 1);
    // The preview catches up with the new look before the picture is taken.
    QTest::qWait(1500);
    const QString language = QLocale().uiLanguages().value(0, QStringLiteral("zh"));
    QImage::fromData(
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}))
        .save(QDir::temp().filePath(QStringLiteral("recording-editor-%1.png").arg(language)));

    const QSizeF size = model.exportSize();
    // Full HD: the canvas fits 1920 × 1080 and touches it.
    EXPECT_TRUE(size.width() <= 1920 && size.height() <= 1080 && (size.width() == 1920 || size.height() == 1080))
        << size.width() << "×" << size.height();
    model.exportMovie(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exported.isEmpty(); }, 120000)) << "no export";
    const QString movie = exported.first();
    EXPECT_EQ(QFileInfo(movie).absolutePath(), QFileInfo(saveFolder.path()).absoluteFilePath());
    EXPECT_EQ(QDir(saveFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(movie).fileName()});
    EXPECT_EQ(run(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"),
                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), movie})
                  .trimmed(),
              QStringLiteral("%1,%2").arg(size.width()).arg(size.height()).toUtf8());
    const double seconds =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), movie})
            .trimmed()
            .toDouble();
    EXPECT_NEAR(seconds, clip.duration, 0.1);
    // The corner of the first frame is the chosen backdrop.
    const QImage first = QImage::fromData(
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie, QStringLiteral("-frames:v"),
             QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("-vcodec"),
             QStringLiteral("png"), QStringLiteral("-")}));
    ASSERT_FALSE(first.isNull());
    const QColor corner = first.pixelColor(8, 8);
    EXPECT_NEAR(corner.red(), backdrop.color.red(), 12);
    EXPECT_NEAR(corner.green(), backdrop.color.green(), 12);
    EXPECT_NEAR(corner.blue(), backdrop.color.blue(), 12);

    // Exported and unchanged since: it closes without a question and takes the raw movie along.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editors.windows().isEmpty(); }, 5000));
    EXPECT_FALSE(QFile::exists(clip.path));
}
