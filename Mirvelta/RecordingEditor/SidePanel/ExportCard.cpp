/*
 * Lays out the export controls once and then switches between them according to the model.
 * refresh() reads two optionals, the export progress and the exported file, and derives from them
 * which rows are visible. Clicks start, cancel or reveal an export by way of the timeline model
 * and change no row themselves; the result appears here at the next refresh(). The resolution
 * chips write to the recording look, from which the info line's size and codec are read back as an
 * export layout.
 */
#include "RecordingEditor/SidePanel/ExportCard.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Localization/Localization.h"
#include "RecordingEditor/EditorControlActions.h"
#include "RecordingEditor/SidePanel/PanelViews.h"
#include "RecordingEditor/SidePanel/SegmentedChips.h"
#include "RecordingEditor/TimelineColors.h"
#include "Settings/SettingsViews.h"

#include <cmath>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wraps a layout in a plain widget so that a whole row can be shown or hidden with one
// setVisible() call. The widget takes ownership of the layout, but has no parent itself until the
// caller adds it to another layout.
QWidget *stack(QBoxLayout *layout, int spacing)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

// One line that gives up the middle of its text when short of room, as file names are best read
// by their start and their end.
class ExportCard::MiddleElided : public QLabel {
public:
    // Ignored makes the layout disregard the text's own width, so a long file name cannot widen
    // the panel and the label takes whatever room is left.
    MiddleElided() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }
    void setFullText(const QString &text)
    {
        m_text = text;
        elide();
    }
    const QString &fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Starts from the full text and not from text(), which may already be shortened; otherwise a
    // label that grows wider could not get its lost characters back.
    void elide() { setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(0, width()))); }
    QString m_text;
};

ExportCard::ExportCard(RecordingEditorModel &model, TimelineModel &timeline, QWidget *parent)
    : QWidget(parent), m_model(model), m_timeline(timeline)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QStringList labels;
    for (const ExportResolution r : ExportResolution::allCases())
        labels << r.title();
    m_resolution = SegmentedChips::over(
        L("分辨率"), ExportResolution::allCases(), labels,
        InspectorViews::lookWriter(m_model, [](RecordingLook &look, ExportResolution r) { look.resolution = r; }));
    column->addWidget(m_resolution);

    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(0);
    QLabel *film = SettingsViews::symbol(QStringLiteral("film"), 12, 17);
    film->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    infoRow->addWidget(film);
    m_info = InspectorViews::text({}, 11.5, QFont::Medium, true, true);
    // Keeps the length of the info text from setting a minimum width for the card.
    m_info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    infoRow->addWidget(m_info, 1);
    column->addWidget(stack(infoRow, 0));

    auto *buttons = new QVBoxLayout;
    m_export = new QPushButton(L("导出到保存文件夹"));
    m_export->setIcon(QIcon(QPixmap::fromImage(Symbols::image(
        QStringLiteral("circle-arrow-down"), 14, palette().color(QPalette::HighlightedText), devicePixelRatioF()))));
    // The shortcut comes after the label because setting a button's text replaces its shortcut. Qt
    // does not fire shortcuts of hidden widgets, so this one rests while the progress block stands
    // in for the buttons.
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    GlassStyle::glassButton(m_export, true);
    // The flag is all that separates the two export buttons: false here, true for the one that
    // saves elsewhere.
    connect(m_export, &QPushButton::clicked, this, [this] { m_timeline.exportVideo(false); });
    m_saveAs = new QPushButton(L("另存为…"));
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    GlassStyle::glassButton(m_saveAs, false);
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_timeline.exportVideo(true); });
    for (QPushButton *button : {m_export, m_saveAs}) {
        button->setMinimumHeight(30);
        buttons->addWidget(button);
    }
    m_buttons = stack(buttons, 8);
    column->addWidget(m_buttons);

    auto *progress = new QVBoxLayout;
    auto *progressTitle = new QHBoxLayout;
    progressTitle->addWidget(InspectorViews::text(L("正在导出…"), 12.5, QFont::Medium));
    progressTitle->addStretch(1);
    m_percent = InspectorViews::text({}, 12, QFont::Medium, true, true);
    progressTitle->addWidget(m_percent);
    progress->addLayout(progressTitle);
    m_progress = new QProgressBar;
    // A thousand steps let the bar move in tenths of a percent, finer than the whole percents of
    // the label.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    const QColor mint = ShotStyle::mint();
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(128,128,128,0.2); border: none;"
                                             " border-radius: 3px; } QProgressBar::chunk { background: %1;"
                                             " border-radius: 3px; }")
                                  .arg(mint.name()));
    m_progress->setAccessibleName(L("正在导出…"));
    progress->addWidget(m_progress);
    m_cancel = new QPushButton(L("取消导出"));
    GlassStyle::glassButton(m_cancel, false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_timeline.cancelExport(); });
    progress->addWidget(m_cancel, 0, Qt::AlignLeft);
    m_progressBlock = stack(progress, 6);
    column->addWidget(m_progressBlock);

    auto *exported = new QHBoxLayout;
    exported->addWidget(SettingsViews::symbol(QStringLiteral("circle-check"), 13, 15, mint));
    m_exportedName = new MiddleElided;
    m_exportedName->setFont(ShotStyle::font(11.5, QFont::Normal));
    exported->addWidget(m_exportedName, 1);
    exported->addSpacing(4);
    m_reveal = new QPushButton(L("在文件管理器中显示"));
    m_reveal->setFlat(true);
    m_reveal->setCursor(Qt::PointingHandCursor);
    m_reveal->setFont(ShotStyle::font(11.5, QFont::Normal));
    m_reveal->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(link); padding: 0; }"));
    connect(m_reveal, &QPushButton::clicked, this, [this] { EditorControlActions::revealExported(m_timeline); });
    exported->addWidget(m_reveal);
    m_exportedRow = stack(exported, 6);
    column->addWidget(m_exportedRow);
    // Must stay at the end, as refresh() uses the widgets created above without checking them.
    refresh();
}

QString ExportCard::exportedName() const { return m_exportedName->fullText(); }

void ExportCard::refresh()
{
    m_resolution->display(ExportResolution::allCases(), m_model.look().resolution);
    const CanvasLayout layout = m_model.exportLayout();
    m_info->setText(
        QString::number(qint64(layout.canvas.width())) + QStringLiteral(" × ")
        + QString::number(qint64(layout.canvas.height()))
        + L("  ·  MP4（%@）  ·  60 帧", layout.usesHEVC() ? QStringLiteral("HEVC") : QStringLiteral("H.264")));
    const std::optional<double> progress = m_model.exportProgress();
    // The test is for presence, not value: a progress of 0.0 already counts as exporting. Exactly
    // one of the buttons and the progress block is shown at a time.
    m_buttons->setVisible(!progress);
    m_progressBlock->setVisible(progress.has_value());
    if (progress) {
        // The label and the bar round separately: a progress of 0.4567 gives 46 percent in the
        // label and 457 of 1000 on the bar.
        m_percent->setText(QLocale().toString(std::round(*progress * 100), 'f', 0) + QLocale().percent());
        m_progress->setValue(int(std::lround(*progress * 1000)));
    }
    const std::optional<QString> file = m_model.exportedFile();
    // A file from an earlier export stays out of sight while a new export runs.
    m_exportedRow->setVisible(file && !progress);
    // The row shows just the file name and leaves the full path to the tooltip. With no file both
    // are cleared, so no old name lingers in the hidden row.
    m_exportedName->setFullText(file ? QFileInfo(*file).fileName() : QString());
    m_exportedName->setToolTip(file.value_or(QString()));
}
