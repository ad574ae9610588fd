/*
 * Builds the settings page that edits the one BeautifyStyle held by AppSettings, with a preview
 * above the controls. A style control copies the current style, changes one field and assigns the
 * whole back; beautifyChanged then runs refresh(), which sets the controls from the style, and
 * asks the shared preview store for a new render. The store's signals bring finished previews and
 * thumbnails back to the page. The library's lists of pictures and frames come the same way,
 * through rebuilds that end in refresh(). The sections must be built before these rebuilds run, as
 * they create the widgets the rebuilds fill.
 */
#include "Settings/BeautifyPage.h"

#include "Beautify/BackgroundColor.h"
#include "Beautify/BackgroundImage.h"
#include "Beautify/BeautifyLibrary.h"
#include "Beautify/BeautifyPreviewStore.h"
#include "Beautify/DeviceColor.h"
#include "Beautify/MacBookModel.h"
#include "Capture/Dressing.h"
#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Logging/Logging.h"
#include "Settings/AppSettings.h"
#include "Settings/BackgroundTile.h"
#include "Settings/CheckerBackground.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Settings/SettingsWindow.h"
#include "Settings/Swatch.h"
#include "Settings/SwitchButton.h"
#include "Settings/TileGridLayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

using namespace SettingsViews;

namespace {

// The dashed "add a picture" tile.
class AddTile : public QAbstractButton {
public:
    AddTile()
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setToolTip(L("添加图片"));
        setAccessibleName(L("添加背景图片"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(SettingsViews::secondary(this), 1.2);
        // Dash lengths count in pen widths, so dividing by 1.2 gives dashes of 4 points and gaps
        // of 3.
        pen.setDashPattern({4 / 1.2, 3 / 1.2});
        p.setPen(pen);
        // Inside the tile's edge, as the picture tiles' borders are.
        const double r = BackgroundTile::radius;
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), r - 0.6, r - 0.6);
        const QImage plus =
            Symbols::image(QStringLiteral("plus"), 15, SettingsViews::secondary(this), devicePixelRatioF());
        // Pixels over the ratio give points, the unit of width() and height(): 30 pixels at ratio
        // 2 centre as 15.
        const QSizeF s = QSizeF(plus.size()) / plus.devicePixelRatio();
        p.drawImage(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), plus);
    }
};

// Where the vendor offers its product bezels for download.
constexpr char bezelsPage[] = "https://developer.apple.com/design/resources/#product-bezels";

// The row takes over the control as its child and is itself without a parent until the caller puts
// it in a layout.
QWidget *labelledRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget;
    row->setFixedHeight(40);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 0, 14, 0);
    h->setSpacing(10);
    h->addWidget(text(label, 12.5, false, false));
    h->addStretch(1);
    h->addWidget(control);
    return row;
}

} // namespace

BeautifyPage::BeautifyPage(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent), m_host(host), m_settings(settings)
{
    auto *root = new QVBoxLayout(this);
    root->setSpacing(0);
    // A glass card keeps a margin for its shadow inside its own bounds. Taking that off the page
    // inset puts the card's visible edge, not its shadow, at the inset.
    const int inset = SettingsWindow::pageInset - GlassCard::shadowMargin;
    auto *previewBox = new QWidget;
    auto *pv = new QVBoxLayout(previewBox);
    pv->setContentsMargins(inset, 0, inset, 0);
    pv->addWidget(buildPreview());
    root->addWidget(previewBox);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(inset, 14 - GlassCard::shadowMargin / 2, inset, 24);
    column->setSpacing(0);
    column->addWidget(buildBackdrop());
    column->addWidget(buildFrame());
    const QString helpText = L("截图编辑时，按 B 切换截图背景，按 F "
                               "切换带壳截图；按键可在「截图编辑」里修改。拷贝、保存和另存为会应用这些效果，长截图仅应"
                               "用截图背景，钉图和识别文字保持原样。");
    QLabel *help = text(helpText, 11.5, true);
    help->setObjectName(QStringLiteral("help"));
    help->setContentsMargins(GlassCard::shadowMargin, 0, GlassCard::shadowMargin, 0);
    column->addWidget(help);
    column->addStretch(1);
    // The content has its layout by now, which the scroll area needs: content given a layout only
    // after this call would not show.
    scroll->setWidget(content);
    // The scroll area alone takes the spare height, so the preview keeps its place above while the
    // controls scroll.
    root->addWidget(scroll, 1);

    BeautifyLibrary &library = settings.beautifyLibrary();
    BeautifyPreviewStore &store = BeautifyPreviewStore::shared();
    // AppSettings emits this on every assignment, before the write, and once more when a write
    // fails. The second time the controls and the preview go back to the earlier style.
    connect(&host.settings(), &AppSettings::beautifyChanged, this, [this] {
        refresh();
        renderPreview();
    });
    connect(&library, &BeautifyLibrary::userBackgroundsChanged, this, &BeautifyPage::rebuildTiles);
    connect(&library, &BeautifyLibrary::userFramesChanged, this, &BeautifyPage::rebuildFrameChoices);
    connect(&settings, &SettingsController::settingsOpeningsChanged, this, &BeautifyPage::renderPreview);
    connect(&store, &BeautifyPreviewStore::previewChanged, this, &BeautifyPage::updatePreview);
    // The tiles read the store as they paint, so a repaint picks up the new thumbnails without a
    // rebuild.
    connect(&store, &BeautifyPreviewStore::thumbnailsChanged, this, [this] {
        for (QAbstractButton *tile : std::as_const(m_imageTiles))
            tile->update();
    });
    rebuildTiles();
    rebuildFrameChoices();
    refresh();
}

BeautifyPage::~BeautifyPage() = default;

QWidget *BeautifyPage::buildPreview()
{
    auto *card = new GlassCard(nullptr, 18);
    auto *v = new QVBoxLayout(card);
    const int m = GlassCard::shadowMargin;
    v->setContentsMargins(m + 8, m + 8, m + 8, m + 8);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAccessibleName(L("效果预览"));
    m_preview->setFixedHeight(170);
    m_preview->setAlignment(Qt::AlignCenter);
    // Until the first render arrives.
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("previewProgress"));
    // An empty range turns the bar into a busy indicator, as the render reports no progress to
    // show.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(64, 6);
    auto *centre = new QVBoxLayout(m_preview);
    centre->addWidget(m_progress, 0, Qt::AlignCenter);
    v->addWidget(m_preview);
    return card;
}

QWidget *BeautifyPage::buildBackdrop()
{
    // card() sets this through the pointer; the margins below are added to those the card already
    // gave it.
    QVBoxLayout *rows;
    m_backdropCard = SettingsViews::card(&rows, 14);
    rows->setSpacing(12);
    rows->setContentsMargins(rows->contentsMargins() + QMargins(14, 0, 14, 0));
    auto *top = new QHBoxLayout;
    m_kind = new QButtonGroup(this);
    // The button ids are the enum's own values: the click handler casts the id back, and refresh()
    // finds the button by the style's kind.
    top->addWidget(segmented(m_kind, {{L("纯色"), int(BackgroundKind::solid)}, {L("图片"), int(BackgroundKind::image)}},
                             L("背景类型")));
    top->addStretch(1);
    top->addWidget(text(L("边距"), 12.5, false, false));
    m_padding = new QButtonGroup(this);
    top->addWidget(segmented(m_padding, {{L("小"), 0}, {L("中"), 1}, {L("大"), 2}}, L("边距")));
    rows->addLayout(top);
    // idClicked comes from clicks and not from setChecked(), so refresh() can check a button
    // without coming back here. The same holds for the padding group.
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int id) {
        BeautifyStyle style = m_host.settings().beautify();
        style.backgroundKind = BackgroundKind(id);
        m_host.settings().setBeautify(style);
    });
    connect(m_padding, &QButtonGroup::idClicked, this, [this](int id) {
        BeautifyStyle style = m_host.settings().beautify();
        style.padding = id;
        m_host.settings().setBeautify(style);
    });

    m_swatches = new QWidget;
    auto *sh = new QHBoxLayout(m_swatches);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(10);
    for (const BackgroundColor &preset : BackgroundColor::presets()) {
        const QColor color = preset.color;
        auto *swatch = new Swatch(color, 28);
        swatch->setToolTip(preset.name);
        swatch->setAccessibleName(preset.name);
        // refresh() finds the selected swatch by this name, so the prefix must stay the same in
        // both places.
        swatch->setObjectName(QStringLiteral("color-") + preset.id);
        const QString id = preset.id;
        connect(swatch, &QAbstractButton::clicked, this, [this, id] {
            BeautifyStyle style = m_host.settings().beautify();
            style.colorID = id;
            m_host.settings().setBeautify(style);
        });
        m_colorSwatches.append(swatch);
        sh->addWidget(swatch);
    }
    sh->addStretch(1);
    rows->addWidget(m_swatches);
    m_tiles = new QWidget;
    m_tileGrid = new TileGridLayout(tileMinWidth, 11.0 / 7.0, 8, m_tiles);
    rows->addWidget(m_tiles);

    m_backgroundOn = new SwitchButton(L("截图背景"));
    m_backgroundOn->setObjectName(QStringLiteral("backgroundOn"));
    // Unlike a click signal, toggled also fires when code changes the switch, which is why
    // refresh() blocks it.
    connect(m_backgroundOn, &QAbstractButton::toggled, this, [this](bool on) {
        BeautifyStyle style = m_host.settings().beautify();
        style.backgroundOn = on;
        m_host.settings().setBeautify(style);
    });
    return section(sectionHeading(L("截图背景"), QStringLiteral("image"), m_backgroundOn), m_backdropCard);
}

QWidget *BeautifyPage::buildFrame()
{
    QVBoxLayout *rows;
    m_frameCard = SettingsViews::card(&rows);
    auto *frameControls = new QWidget;
    auto *fh = new QHBoxLayout(frameControls);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->setSpacing(6);
    m_frameChoice = new QComboBox;
    m_frameChoice->setObjectName(QStringLiteral("frameChoice"));
    m_frameChoice->setAccessibleName(L("外壳"));
    m_frameChoice->setFixedWidth(170);
    connect(m_frameChoice, &QComboBox::activated, this, [this](int index) {
        BeautifyStyle style = m_host.settings().beautify();
        const QString value = m_frameChoice->itemData(index).toString();
        // The style has no value for the built-in frame; "builtin" exists just as the entry's
        // data. Choosing the first entry stores nullopt, while an imported frame's entry stores
        // its id.
        style.frameImageID = value == QLatin1String("builtin") ? std::nullopt : std::optional<QString>(value);
        m_host.settings().setBeautify(style);
    });
    fh->addWidget(m_frameChoice);
    auto *import = new QPushButton(L("导入…"));
    import->setToolTip(L("导入屏幕区域透明的外框 PNG，例如 Apple 官方产品外框"));
    GlassStyle::glassButton(import);
    // The result can be dropped, since a changed list of frames arrives through userFramesChanged
    // and refills the combo box.
    connect(import, &QPushButton::clicked, this, [this] { (void)m_settings.beautifyLibrary().importFrameImages(); });
    fh->addWidget(import);
    m_removeFrame = new QPushButton;
    m_removeFrame->setIcon(Symbols::icon(QStringLiteral("trash-2")));
    m_removeFrame->setToolTip(L("移除这个外框"));
    m_removeFrame->setAccessibleName(L("移除外框"));
    GlassStyle::glassButton(m_removeFrame);
    connect(m_removeFrame, &QPushButton::clicked, this, [this] {
        // The id is read at the click, so the button acts on the frame chosen then and does
        // nothing when there is none.
        if (const std::optional<QString> id = m_host.settings().beautify().frameImageID)
            m_settings.beautifyLibrary().removeFrameImage(*id);
    });
    fh->addWidget(m_removeFrame);
    auto *help = new QPushButton;
    help->setObjectName(QStringLiteral("bezelsHelp"));
    help->setIcon(Symbols::icon(QStringLiteral("circle-help"), SettingsViews::secondary(help)));
    help->setFlat(true);
    help->setCursor(Qt::PointingHandCursor);
    help->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    help->setToolTip(L("在 Apple Design Resources 下载官方产品外框（Product Bezels），解压后导入其中的 PNG"));
    help->setAccessibleName(L("下载官方外框"));
    connect(help, &QPushButton::clicked, this, [] {
        const QUrl page(QString::fromLatin1(bezelsPage));
        if (!QDesktopServices::openUrl(page))
            qCWarning(lcSettings) << "No browser opened" << page.toString();
    });
    fh->addWidget(help);
    rows->addWidget(labelledRow(L("外壳"), frameControls));

    m_model = new QComboBox;
    m_model->setObjectName(QStringLiteral("model"));
    m_model->setAccessibleName(L("机型"));
    m_model->setFixedWidth(230);
    // Empty data stands for automatic detection and becomes nullopt in the handler. The separator
    // takes index 1 and the catalogue starts at 2, so models are looked up by data, never by their
    // position in the catalogue.
    m_model->addItem(L("自动识别"), QString());
    m_model->insertSeparator(1);
    for (const MacBookModel &model : MacBookModel::catalog())
        m_model->addItem(model.name, model.id);
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        BeautifyStyle style = m_host.settings().beautify();
        const QString id = m_model->itemData(index).toString();
        style.modelID = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        m_host.settings().setBeautify(style);
    });
    m_detected = text(Dressing::detectedMac().label, 12, true, false);
    auto *colours = new QWidget;
    auto *ch = new QHBoxLayout(colours);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->setSpacing(8);
    for (DeviceColor colour : DeviceColors::allCases) {
        const QColor light = DeviceColors::light(colour), dark = DeviceColors::dark(colour);
        QLinearGradient gradient(0, 0, 0, 1);
        // The coordinates 0 to 1 span the shape being filled, so the gradient runs from light at
        // the top to dark at the bottom whatever the swatch's size.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, light);
        gradient.setColorAt(1, dark);
        auto *swatch = new Swatch(gradient, 22);
        swatch->setToolTip(DeviceColors::name(colour));
        swatch->setAccessibleName(DeviceColors::name(colour));
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] {
            BeautifyStyle style = m_host.settings().beautify();
            style.deviceColor = colour;
            m_host.settings().setBeautify(style);
        });
        // The order here is that of allCases; refresh() pairs swatches with colours by index, so
        // no colour may be left out or moved.
        m_deviceSwatches.append(swatch);
        ch->addWidget(swatch);
    }
    for (QWidget *w : {labelledRow(L("机型"), m_model), labelledRow(L("当前识别"), m_detected),
                       labelledRow(L("外壳颜色"), colours)}) {
        QWidget *line = divider();
        rows->addWidget(line);
        rows->addWidget(w);
        // Each divider is listed with its row, so hiding the rows for an imported frame leaves no
        // stray lines behind.
        m_drawnFrameRows << line << w;
    }

    m_frameOn = new SwitchButton(L("带壳截图"));
    m_frameOn->setObjectName(QStringLiteral("frameOn"));
    connect(m_frameOn, &QAbstractButton::toggled, this, [this](bool on) {
        BeautifyStyle style = m_host.settings().beautify();
        style.frameOn = on;
        m_host.settings().setBeautify(style);
    });
    return section(sectionHeading(L("带壳截图"), QStringLiteral("laptop"), m_frameOn), m_frameCard);
}

void BeautifyPage::rebuildTiles()
{
    // Deleting a tile also takes its item out of the layout. What the loop below still finds is
    // the add tile, which the list does not hold.
    qDeleteAll(m_imageTiles);
    m_imageTiles.clear();
    while (QLayoutItem *item = m_tileGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<BackgroundImage> images = BackgroundImage::builtIns();
    images += m_settings.beautifyLibrary().userBackgrounds();
    BeautifyPreviewStore &store = BeautifyPreviewStore::shared();
    for (const BackgroundImage &image : images) {
        const QString id = image.id;
        auto *tile = new BackgroundTile(image);
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            BeautifyStyle style = m_host.settings().beautify();
            style.imageID = id;
            m_host.settings().setBeautify(style);
        });
        // A built-in picture gets no menu filler, so a right-click on its tile opens nothing.
        if (!image.isBuiltIn())
            tile->menu = [this, image](QMenu &menu) {
                menu.addAction(L("删除这张背景"), this,
                               [this, image] { m_settings.beautifyLibrary().removeBackgroundImage(image); });
            };
        // The tile shows its placeholder until the store has the thumbnail and thumbnailsChanged
        // repaints it.
        store.loadThumbnail(image);
        m_imageTiles.append(tile);
        m_tileGrid->addWidget(tile);
    }
    // Comes after the pictures and stays out of m_imageTiles, so refresh() never tries to check
    // it.
    auto *add = new AddTile;
    connect(add, &QAbstractButton::clicked, this, [this] { (void)m_settings.beautifyLibrary().addBackgroundImages(); });
    m_tileGrid->addWidget(add);
    // The new tiles start unchecked; this puts the ring back on the chosen one.
    refresh();
}

void BeautifyPage::rebuildFrameChoices()
{
    // Clearing and filling move the current index through entries nobody chose. The signals stay
    // quiet until refresh() selects the style's frame again.
    const QSignalBlocker block(m_frameChoice);
    m_frameChoice->clear();
    m_frameChoice->addItem(L("内置外壳"), QStringLiteral("builtin"));
    const QList<FrameImage> &frames = m_settings.beautifyLibrary().userFrames();
    if (!frames.isEmpty())
        m_frameChoice->insertSeparator(1);
    for (const FrameImage &frame : frames)
        m_frameChoice->addItem(frame.name(), frame.id);
    refresh();
}

void BeautifyPage::refresh()
{
    // The frame switch is the last control the builders create, so without it the others cannot be
    // counted on yet.
    if (!m_frameOn)
        return;
    const BeautifyStyle style = m_host.settings().beautify();
    {
        // Without the blocks, a switch changed here would run its toggled handler and assign the
        // style again in the middle of its own change notice.
        const QSignalBlocker a(m_backgroundOn), b(m_frameOn);
        m_backgroundOn->setChecked(style.backgroundOn);
        m_frameOn->setChecked(style.frameOn);
    }
    // The switch sits in the heading, outside the card it disables, so a section that is off can
    // be turned on again. The opacity effect is made on the first pass and reused afterwards.
    for (auto [card, on] : {std::pair{m_backdropCard, style.backgroundOn}, std::pair{m_frameCard, style.frameOn}}) {
        card->setEnabled(on);
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(card);
            card->setGraphicsEffect(fade);
        }
        fade->setOpacity(on ? 1.0 : 0.55);
    }
    // A value with no button, such as a padding of 3, gives null and leaves the group as it was.
    if (QAbstractButton *b = m_kind->button(int(style.backgroundKind)))
        b->setChecked(true);
    if (QAbstractButton *b = m_padding->button(style.padding))
        b->setChecked(true);
    m_swatches->setVisible(style.backgroundKind == BackgroundKind::solid);
    m_tiles->setVisible(style.backgroundKind == BackgroundKind::image);
    for (QAbstractButton *swatch : std::as_const(m_colorSwatches))
        swatch->setChecked(swatch->objectName() == QStringLiteral("color-") + style.colorID);
    // A click on the tile already chosen unchecks it. The assignment still emits beautifyChanged
    // although the style is equal, and this line checks the tile again.
    for (QAbstractButton *tile : std::as_const(m_imageTiles))
        tile->setChecked(tile->objectName() == QStringLiteral("image-") + style.imageID);
    {
        const QSignalBlocker a(m_frameChoice), b(m_model);
        // An id missing from the list gives -1, which max() turns into 0, the built-in entry. Just
        // the display falls back; the style keeps its id. The model below falls back to automatic
        // in the same way.
        const int frame = m_frameChoice->findData(style.frameImageID.value_or(QStringLiteral("builtin")));
        m_frameChoice->setCurrentIndex(std::max(0, frame));
        m_model->setCurrentIndex(std::max(0, m_model->findData(style.modelID.value_or(QString()))));
    }
    m_removeFrame->setVisible(style.frameImageID.has_value());
    for (QWidget *row : std::as_const(m_drawnFrameRows))
        row->setVisible(!style.frameImageID);
    const auto colours = DeviceColors::allCases;
    for (qsizetype i = 0; i < m_deviceSwatches.size(); ++i)
        m_deviceSwatches[i]->setChecked(colours[size_t(i)] == style.deviceColor);
}

// First draws what the store holds now, with the busy bar if that is nothing, then asks for a
// render, whose result comes through previewChanged.
void BeautifyPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePreview();
    renderPreview();
}

// Pairs with showEvent(), which asks for a fresh render each time the page appears.
void BeautifyPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    BeautifyPreviewStore::shared().clearPreview();
}

void BeautifyPage::renderPreview()
{
    const BeautifyStyle style = m_host.settings().beautify();
    BeautifyPreviewStore::shared().render(style, Dressing::macModel(style));
}

void BeautifyPage::updatePreview()
{
    const BeautifyPreviewStore &store = BeautifyPreviewStore::shared();
    const QImage preview = store.preview();
    const QSize area = m_preview->size();
    // The canvas is in device pixels but painted in points: an area of 400 x 170 at ratio 2 makes
    // 800 x 340 pixels, and the ratio set below scales the painter to match.
    QImage canvas(area * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(devicePixelRatioF());
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), QSizeF(area)), 14, 14);
    p.setClipPath(clip);
    // Asked of the store and not of the current style, which may already be newer than the image
    // being drawn.
    const bool backed = store.previewHasBackground();
    if (!backed)
        CheckerBackground::paint(p, QSizeF(area));
    if (!preview.isNull()) {
        const QRectF box = QRectF(QPointF(), QSizeF(area))
                               .adjusted(backed ? 0 : 14, backed ? 0 : 14, backed ? 0 : -14, backed ? 0 : -14);
        // Only the preview's proportions count. Without a backdrop, an area of 400 x 170 leaves a
        // box of 372 x 142; a 1600 x 1000 preview then becomes 227.2 x 142, centred at x 86.4 and
        // y 14.
        QSizeF fitted = QSizeF(preview.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), preview);
    }
    // The painter has to let go of the canvas before it is turned into a pixmap.
    p.end();
    m_preview->setPixmap(QPixmap::fromImage(canvas));
    m_progress->setVisible(preview.isNull());
}
