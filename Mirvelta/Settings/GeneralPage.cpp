/*
 * Builds the general settings as a column of cards and keeps them in step with the app's state.
 * User input goes out through the settings, the controller or the shared updater. Their change
 * signals, with those of the history and the shortcuts, lead to one refresh() that reads
 * everything again, so it does not matter which signal comes first. Simple switches are tied to a
 * setting by their object name, which must equal the property name in AppSettings. The build
 * methods have to run before the first refresh().
 */
#include "Settings/GeneralPage.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "History/HistoryStore.h"
#include "Settings/AppSettings.h"
#include "Settings/LoginItem.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Settings/SwitchButton.h"
#include "Shortcuts/ShortcutRouting.h"
#include "Updates/Updates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace SettingsViews;

namespace {

// One line, cut in the middle so both ends of a long path stay readable.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel() { setMinimumWidth(40); }
    // Keeps the whole text apart from what is displayed and offers it as the tool tip, since the
    // visible label may show only its two ends.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    QString fullText() const { return m_full; }
    // QLabel would ask for the width of its current text, and the layout could then not make the
    // label narrower than that. A fixed 40 lets it shrink, and resizeEvent cuts the text again.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from m_full and not from the displayed text, so characters dropped at a small width
    // come back when the label grows.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(0, width()))); }
    QString m_full;
};

QPushButton *glassButton(const QString &title, bool prominent = false)
{
    auto *button = new QPushButton(title);
    GlassStyle::glassButton(button, prominent);
    return button;
}

// There is no default case, so a compiler can warn when a format is added without a text. A value
// outside the enum falls through to the empty string.
QString formatExplanation(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return L("截图和长截图存为 PNG：无损，文字最清晰，文件较大。");
    case ImageFormat::jpeg: return L("截图和长截图存为 JPG：文件较小，透明的地方会变成白色。");
    case ImageFormat::webp: return L("截图和长截图存为 WebP：文件最小，保留透明，画质接近原图。");
    }
    return {};
}

// The names are the same in every language and so do not pass through L(). They label the
// segments, while the enum value serves as the segment's id.
QString formatTitle(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return QStringLiteral("PNG");
    case ImageFormat::jpeg: return QStringLiteral("JPG");
    case ImageFormat::webp: return QStringLiteral("WebP");
    }
    return {};
}

} // namespace

// The cards appear in the order of the build calls, with the stretch last to take up spare height.
// The pointers that refresh() uses are set by those calls, so the first refresh() comes at the
// end.
GeneralPage::GeneralPage(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent), m_host(host), m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(buildGeneral());
    column->addWidget(buildUpdates());
    column->addWidget(buildHistory());
    column->addWidget(buildDestination());
    column->addWidget(buildPermissions());
    column->addStretch(1);

    const auto refreshing = [this] { refresh(); };
    AppSettings &s = host.settings();
    // The braced list compiles only while these signals share one pointer type. A setting whose
    // change signal carries a different parameter needs a connect of its own.
    for (auto signal : {&AppSettings::showsMenuBarIconChanged, &AppSettings::playsCaptureSoundChanged,
                        &AppSettings::freezesScreenChanged, &AppSettings::showsDockIconChanged,
                        &AppSettings::opensRecognizedTextChanged, &AppSettings::imageFormatChanged,
                        &AppSettings::keepsHistoryChanged, &AppSettings::historyDaysChanged})
        connect(&s, signal, this, refreshing);
    connect(&settings, &SettingsController::changed, this, refreshing);
    connect(&settings, &SettingsController::folderChanged, this, refreshing);
    // Keeps the number of stored captures and the clear button current while the page is open.
    connect(&host.history(), &HistoryStore::entriesChanged, this, refreshing);
    // The history card names the shortcut that opens the history, so its text has to follow a
    // rebinding.
    connect(&host.shortcuts(), &ShortcutRouting::shortcutsChanged, this, refreshing);
    // The updater is a shared object and not owned by the page. With this as the context, Qt drops
    // the connection when the page is destroyed.
    connect(&Updates::shared(), &Updates::changed, this, refreshing);
    connect(&Updates::shared(), &Updates::canCheckChanged, this, refreshing);
    refresh();
}

// Asks the controller to look again at the language and the login item, and leaves the widgets
// alone. They follow when the controller emits changed.
void GeneralPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes made outside the app while the window was closed.
    m_settings.refreshLanguage();
    m_settings.refreshLaunchAtLogin();
}

// Ties a switch to a boolean setting by name alone: toggling writes the property, and refresh()
// finds the switch again by its object name. For example, playsCaptureSound is both the object
// name and the property written.
SwitchButton *GeneralPage::settingSwitch(const char *name, const QString &title)
{
    auto *toggle = new SwitchButton(title);
    toggle->setObjectName(QString::fromLatin1(name));
    // The lambda keeps the pointer and not the characters, so name has to outlive the switch, as a
    // string literal does. A misspelt name would not fail visibly: QObject would store a dynamic
    // property and the setting would stay as it was.
    connect(toggle, &QAbstractButton::toggled, this, [this, name](bool on) { m_host.settings().setProperty(name, on); });
    return toggle;
}

QWidget *GeneralPage::buildGeneral()
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);
    // Not made with settingSwitch, because its value belongs to the login item and is changed
    // through the controller. refresh() sets it separately.
    m_launch = new SwitchButton(L("开机时自动启动"));
    m_launch->setObjectName(QStringLiteral("launchesAtLogin"));
    connect(m_launch, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setLaunchesAtLogin(on); });
    m_launchDetail = text(QString(), 11, true);
    rows->addWidget(row(QStringLiteral("power"), L("开机时自动启动"), m_launchDetail, m_launch));
    rows->addWidget(divider());
    rows->addWidget(row(QStringLiteral("volume-2"), L("截图时播放快门声"), nullptr,
                        settingSwitch("playsCaptureSound", L("截图时播放快门声"))));
    rows->addWidget(divider());
    rows->addWidget(row(QStringLiteral("snowflake"), L("框选时冻结画面"),
                        text(L("可以截到菜单、悬停提示等一碰就消失的内容。"), 11, true),
                        settingSwitch("freezesScreen", L("框选时冻结画面"))));
    rows->addWidget(divider());
    rows->addWidget(row(QStringLiteral("panel-top"), L("在系统托盘显示图标"),
                        text(L("隐藏后快捷键照常可用；再次打开 Mirvelta 即可回到设置。"), 11, true),
                        settingSwitch("showsMenuBarIcon", L("在系统托盘显示图标"))));
    rows->addWidget(divider());
    rows->addWidget(row(QStringLiteral("panel-bottom"), L("在任务栏显示图标"),
                        text(L("打开设置等窗口时显示在任务栏中；关闭后这些窗口不出现在任务栏里。"), 11, true),
                        settingSwitch("showsDockIcon", L("在任务栏显示图标"))));
    rows->addWidget(divider());
    rows->addWidget(
        row(QStringLiteral("scan-text"), L("识别文字后打开编辑窗口"),
            text(L("可以先修改识别出的文字，再复制全部或其中一部分。关闭时，识别出的文字直接复制到剪贴板。"), 11, true),
            settingSwitch("opensRecognizedText", L("识别文字后打开编辑窗口"))));
    rows->addWidget(divider());
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("language"));
    m_language->setAccessibleName(L("语言"));
    // Each entry carries the enum value as an int, which is what the slot below converts back and
    // what refresh() searches for. The order of the list therefore does not matter.
    for (AppLanguage language : AppLanguage::allCases())
        m_language->addItem(language.title(), int(AppLanguage::Value(language)));
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const auto value = AppLanguage::Value(m_language->itemData(index).toInt());
        m_settings.chooseLanguage(AppLanguage(value));
    });
    rows->addWidget(row(QStringLiteral("globe"), L("语言"), nullptr, m_language));
    return card;
}

QWidget *GeneralPage::buildUpdates()
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);
    // Kept so that refresh() can hide the whole card when updates are not available.
    m_updateCard = card;
    Updates &updates = Updates::shared();
    auto *controls = new QWidget;
    auto *h = new QHBoxLayout(controls);
    h->setContentsMargins(0, 0, 0, 0);
    m_checkNow = glassButton(L("检查更新…"));
    connect(m_checkNow, &QPushButton::clicked, &updates, &Updates::checkForUpdates);
    h->addWidget(m_checkNow);
    m_checks = new SwitchButton(L("自动检查更新"));
    m_checks->setObjectName(QStringLiteral("checksAutomatically"));
    // These switches talk to the updater directly, without the controller. Its changed signal then
    // runs refresh(), which also enables or disables the install switch.
    connect(m_checks, &QAbstractButton::toggled, &updates, &Updates::setChecksAutomatically);
    h->addWidget(m_checks);
    m_version = text(QString(), 11, true);
    rows->addWidget(row(QStringLiteral("refresh-cw"), L("自动检查更新"), m_version, controls));
    rows->addWidget(divider());
    m_installs = new SwitchButton(L("自动下载并安装更新"));
    m_installs->setObjectName(QStringLiteral("installsAutomatically"));
    connect(m_installs, &QAbstractButton::toggled, &updates, &Updates::setInstallsAutomatically);
    rows->addWidget(row(QStringLiteral("circle-arrow-down"), L("自动下载并安装更新"),
                        text(L("新版本在后台下载，退出 Mirvelta 时安装。"), 11, true), m_installs));
    return card;
}

QWidget *GeneralPage::buildHistory()
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows, 0);
    m_keepsHistory = settingSwitch("keepsHistory", L("记录截图历史"));
    m_historyDetail = text(QString(), 11, true);
    rows->addWidget(row(QStringLiteral("inbox"), L("记录截图历史"), m_historyDetail, m_keepsHistory));
    rows->addWidget(divider());
    m_days = new QComboBox;
    m_days->setObjectName(QStringLiteral("historyDays"));
    m_days->setAccessibleName(L("保留时间"));
    // The number of days is stored beside the text, so the slot and refresh() work with the value
    // and never parse the translated title.
    for (int days : HistoryStore::dayChoices)
        m_days->addItem(L("%ld 天", days), days);
    connect(m_days, &QComboBox::activated, this, [this](int index) {
        // Read now and captured by value: the queued call runs later, when refresh() may already
        // have moved the picker to another index.
        const int days = m_days->itemData(index).toInt();
        // After the picker's own change has returned, as the alert may run.
        QMetaObject::invokeMethod(
            this, [this, days] { (void)m_settings.changeHistoryDays(days); }, Qt::QueuedConnection);
    });
    rows->addWidget(row(QStringLiteral("calendar"), L("保留时间"),
                        text(L("最多保留 %ld 张，收藏的截图不会自动清除。", HistoryStore::maxCount), 11, true),
                        m_days));
    rows->addWidget(divider());
    auto *countRow = new QWidget;
    auto *h = new QHBoxLayout(countRow);
    h->setContentsMargins(14, 0, 14, 0);
    h->setSpacing(10);
    countRow->setFixedHeight(42);
    h->addWidget(symbol(QStringLiteral("trash-2"), 15, 20));
    m_historyCount = text(QString(), 13, false, false);
    m_historyCount->setObjectName(QStringLiteral("historyCount"));
    h->addWidget(m_historyCount, 1);
    m_clearHistory = glassButton(L("清空历史…"));
    m_clearHistory->setObjectName(QStringLiteral("clearHistory"));
    // The result is dropped because the row does not depend on it. The count and the button change
    // when the history emits entriesChanged.
    connect(m_clearHistory, &QPushButton::clicked, this, [this] { (void)m_settings.clearHistory(); });
    h->addWidget(m_clearHistory);
    rows->addWidget(countRow);
    return section(sectionHeading(L("截图历史"), QStringLiteral("history")), card);
}

QWidget *GeneralPage::buildDestination()
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows, 0);
    m_folderName = text(QString(), 13, false, false);
    m_folderName->setObjectName(QStringLiteral("folderName"));
    auto *path = new MiddleElidedLabel;
    path->setFont(ShotStyle::font(11.5, QFont::Normal));
    setTextColor(path, secondary(path));
    path->setObjectName(QStringLiteral("folderPath"));
    // refresh() casts this pointer back to MiddleElidedLabel with static_cast, which checks
    // nothing at run time. Putting a plain QLabel here would be undefined behaviour.
    m_folderPath = path;
    auto *choose = glassButton(L("选择文件夹…"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(choose, &QPushButton::clicked, this, [this] { m_settings.chooseOutputFolder(); });
    m_folderName->setFont(ShotStyle::font(13, QFont::Medium));
    rows->addWidget(twoLineRow(m_folderName, m_folderPath, choose, 12));
    rows->addWidget(divider());

    m_formats = new QButtonGroup(this);
    QList<std::pair<QString, int>> titles;
    // The enum value becomes the button's id in the group. The object names, the click handler and
    // refresh() all look up or convert that same number.
    for (ImageFormat format : ImageFormats::allCases())
        titles.append({formatTitle(format), int(format)});
    QWidget *segments = segmented(m_formats, titles, L("文件格式"));
    for (ImageFormat format : ImageFormats::allCases())
        m_formats->button(int(format))->setObjectName(QStringLiteral("format-") + ImageFormats::rawValue(format));
    // idClicked comes from a click and not from setChecked, so refresh() can select a segment
    // without writing the format back and needs no blocker there.
    connect(m_formats, &QButtonGroup::idClicked, this,
            [this](int id) { m_host.settings().setImageFormat(ImageFormat(id)); });
    m_formatDetail = text(QString(), 11.5, true);
    m_formatDetail->setObjectName(QStringLiteral("formatDetail"));
    QLabel *formatTitleLabel = text(L("文件格式"), 13, false, false);
    formatTitleLabel->setFont(ShotStyle::font(13, QFont::Medium));
    rows->addWidget(twoLineRow(formatTitleLabel, m_formatDetail, segments, 12));
    return section(sectionHeading(L("保存位置与格式"), QStringLiteral("folder")), card);
}

QWidget *GeneralPage::buildPermissions()
{
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);
    // Shared by the two permission rows. A null button leaves that place out, as in the row for
    // scrolling captures, which has nothing to ask for.
    const auto permissionRow = [](QLabel *mark, QLabel *title, QLabel *detail, QPushButton *button) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(14, 8, 14, 8);
        h->setSpacing(8);
        row->setMinimumHeight(44);
        h->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(title);
        texts->addWidget(detail);
        h->addLayout(texts, 1);
        if (button)
            h->addWidget(button);
        return row;
    };
    // The mark and the two texts of this row start empty, as they depend on the permission, which
    // refresh() reads. The row below is fixed and is filled in right here.
    m_screenMark = new QLabel;
    m_screenTitle = text(QString(), 12, false, false);
    m_screenTitle->setObjectName(QStringLiteral("screenPermission"));
    m_screenDetail = text(QString(), 11, true);
    m_screenButton = glassButton(L("启用权限…"), true);
    connect(m_screenButton, &QPushButton::clicked, this, [this] { m_settings.requestScreenPermission(); });
    rows->addWidget(permissionRow(m_screenMark, m_screenTitle, m_screenDetail, m_screenButton));
    rows->addWidget(divider());
    // X11 lets any client lock the scrolling region: there is nothing to grant.
    auto *mark = new QLabel;
    mark->setPixmap(QPixmap::fromImage(Symbols::image(QStringLiteral("circle-check"), 15, QColor(0x34, 0xC7, 0x59))));
    rows->addWidget(permissionRow(mark, text(L("长截图锁定无需授权"), 12, false, false),
                                  text(L("长截图时锁定框内内容，只能滚动，不会误点。"), 11, true), nullptr));
    return card;
}

// Copies the current state into the widgets and may be called at any time after construction.
// Switches are set under a signal blocker, because their toggled signal would otherwise send the
// value just read back to its source.
void GeneralPage::refresh()
{
    AppSettings &s = m_host.settings();
    // The search is recursive and reaches the switches inside the cards, so one added with
    // settingSwitch is refreshed without a further line here.
    for (SwitchButton *toggle : findChildren<SwitchButton *>()) {
        const QVariant value = s.property(toggle->objectName().toLatin1().constData());
        // An unknown property gives an invalid QVariant, and the switch is left alone. This lets
        // switches whose state lives elsewhere pass through the loop; they are set further down.
        if (value.isValid()) {
            const QSignalBlocker block(toggle);
            toggle->setChecked(value.toBool());
        }
    }

    // Launch at login.
    LoginItem &login = m_settings.loginItem();
    {
        const QSignalBlocker block(m_launch);
        m_launch->setChecked(login.launchesAtLogin());
        // Stays enabled while the login item is on, even if this copy cannot be started at login,
        // so that it can still be switched off. With both false, it is greyed out.
        m_launch->setEnabled(login.canLaunchAtLogin() || login.launchesAtLogin());
    }
    m_launchDetail->setText(login.canLaunchAtLogin()
                                ? L("登录后在后台运行，快捷键随时可用。")
                                : L("只有安装好的 Mirvelta（软件包，或 ~/.local 里的）才能开机启动。"));
    {
        const QSignalBlocker block(m_language);
        m_language->setCurrentIndex(m_language->findData(int(AppLanguage::Value(m_settings.language()))));
    }

    // Updates.
    Updates &updates = Updates::shared();
    // Hiding the card takes both switches and the button with it, yet their values are still set
    // below, so they are right when it appears.
    m_updateCard->setVisible(updates.isAvailable());
    m_checkNow->setEnabled(updates.canCheck());
    m_version->setText(L("当前版本 %@", updates.version()));
    {
        const QSignalBlocker a(m_checks), b(m_installs);
        m_checks->setChecked(updates.checksAutomatically());
        m_installs->setChecked(updates.installsAutomatically());
    }
    // Automatic installation depends on automatic checks. With checks off, the switch is greyed
    // out but goes on showing its own stored value.
    m_installs->setEnabled(updates.checksAutomatically());

    // History.
    m_historyDetail->setText(L("复制、保存或钉住的截图会留在这台电脑上，按 %@ 或从托盘菜单找回。",
                               m_host.shortcuts().shortcut(CaptureAction::history).display()));
    {
        const QSignalBlocker block(m_days);
        // A stored number of days that is not among the choices gives index -1, and the picker
        // shows no selection.
        m_days->setCurrentIndex(m_days->findData(s.historyDays()));
    }
    const qsizetype count = m_host.history().entries().size();
    m_historyCount->setText(L("已保存 %ld 张", count));
    m_clearHistory->setEnabled(count > 0);

    // Save folder and format.
    const std::optional<QString> folder = m_settings.folderURL();
    // fileName() takes what follows the last slash: /data/Shots shows Shots here, and the line
    // below has the whole path. Without a folder, both lines fall back to a hint.
    m_folderName->setText(folder ? QFileInfo(*folder).fileName() : L("尚未选择文件夹"));
    static_cast<MiddleElidedLabel *>(m_folderPath)
        ->setFullText(folder ? QDir::toNativeSeparators(*folder) : L("首次保存时选择文件夹"));
    // button() returns null for an id that is not in the group, and the selection then stays as it
    // was.
    if (QAbstractButton *segment = m_formats->button(int(s.imageFormat())))
        segment->setChecked(true);
    m_formatDetail->setText(formatExplanation(s.imageFormat()));

    // Permissions.
    const bool granted = m_host.hasScreenPermission();
    // The mark, the title and the detail follow the same flag, so they cannot contradict each
    // other. Without permission, the host supplies the reason shown as the detail.
    m_screenMark->setPixmap(
        QPixmap::fromImage(granted ? Symbols::image(QStringLiteral("circle-check"), 15, QColor(0x34, 0xC7, 0x59))
                                   : Symbols::image(QStringLiteral("circle-alert"), 15, orange())));
    m_screenTitle->setText(granted ? L("可以截取屏幕") : L("截图需要 X11 会话"));
    m_screenDetail->setText(granted ? L("截图、长截图和录屏都需要。") : m_host.screenAccessProblem());
    // Once access is granted there is nothing to request. The hidden button gives up its space in
    // the row to the texts.
    m_screenButton->setVisible(!granted);
}
