/*
 * Lets the user switch command access on or off, install the command-line tool and copy the MCP
 * configuration. The controls write straight to the settings, the controller or the command tool.
 * State comes back the other way: a change signal from the settings or the tool, or showing the
 * page, runs refresh(), which reads both sources again and updates the switch, the texts and the
 * buttons.
 */
#include "Settings/CommandsPage.h"

#include "Commands/CommandTool.h"
#include "Common/ShotStyle.h"
#include "Glass/GlassCard.h"
#include "Glass/Toast.h"
#include "Settings/AppSettings.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Settings/SwitchButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace SettingsViews;

CommandsPage::CommandsPage(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent), m_host(host), m_settings(settings)
{
    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);

    const QString allowTitle = L("允许命令行和 AI Agent 使用 Mirvelta");
    m_allow = new SwitchButton(allowTitle);
    m_allow->setObjectName(QStringLiteral("allowsCommands"));
    connect(m_allow, &QAbstractButton::toggled, this, [this](bool on) { m_host.settings().setAllowsCommands(on); });
    rows->addWidget(row(QString(), allowTitle, nullptr, m_allow));
    rows->addWidget(divider());

    const auto commandRow = [](const QString &title, QLabel *detail, QPushButton *button) {
        GlassStyle::glassButton(button);
        return twoLineRow(text(title, 13, false, false), detail, button, 10);
    };
    m_toolDetail = text(QString(), 11.5, true);
    m_toolDetail->setObjectName(QStringLiteral("toolDetail"));
    // Created without a title, like the empty detail label above: refresh() gives both their text,
    // which depends on whether the tool is installed.
    m_install = new QPushButton;
    m_install->setObjectName(QStringLiteral("installTool"));
    connect(m_install, &QPushButton::clicked, this, [this] { m_settings.installCommandTool(); });
    rows->addWidget(commandRow(L("命令行工具"), m_toolDetail, m_install));
    rows->addWidget(divider());
    m_copy = new QPushButton(L("拷贝配置"));
    m_copy->setObjectName(QStringLiteral("copyMCP"));
    connect(m_copy, &QPushButton::clicked, this, [this] { m_host.commandTool().copyMCPConfiguration(m_host.toast()); });
    rows->addWidget(commandRow(QStringLiteral("MCP"),
                               text(L("让 Claude、Cursor 等 AI Agent 直接截图和识别文字"), 11.5, true), m_copy));
    page->addWidget(card);

    const QString explanationText = L("开启后，这台电脑上的命令行工具和 AI Agent 可以直接让 Mirvelta "
                                      "截图、识别屏幕上的文字，不会每次询问。只在你信任这些工具时开启。");
    QLabel *explanation = text(explanationText, 11.5, true);
    explanation->setContentsMargins(GlassCard::shadowMargin, 0, GlassCard::shadowMargin, 0);
    page->addWidget(explanation);
    page->addSpacing(8);

    QVBoxLayout *lines;
    GlassCard *examples = SettingsViews::card(&lines, 12);
    lines->setSpacing(5);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    // The examples pass through fromLatin1 and not through L(), so they read the same in every
    // language and must stay within Latin-1.
    for (const char *example :
         {"mirvelta capture --app Firefox -o shot.png", "mirvelta capture --region 0,0,800,600 --copy",
          "mirvelta ocr --app Evince", "mirvelta windows", "mirvelta help"}) {
        auto *line = new QLabel(QString::fromLatin1(example));
        line->setFont(mono);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setContentsMargins(14, 0, 14, 0);
        lines->addWidget(line);
    }
    page->addWidget(section(sectionHeading(L("例如"), QStringLiteral("text-align-start")), examples));
    page->addStretch(1);

    connect(&host.settings(), &AppSettings::allowsCommandsChanged, this, &CommandsPage::refresh);
    connect(&host.commandTool(), &CommandTool::isInstalledChanged, this, &CommandsPage::refresh);
    // Has to come after the widgets are built, because refresh() uses their pointers without a
    // null check.
    refresh();
}

void CommandsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A link added or removed while the window was closed.
    m_host.commandTool().refresh();
    // Called directly as well, so the page is up to date even when the tool's refresh finds no
    // change and emits nothing.
    refresh();
}

void CommandsPage::refresh()
{
    const bool allowed = m_host.settings().allowsCommands();
    {
        // setChecked emits toggled when the state changes. Without the blocker, showing a value
        // would write it back to the settings through the constructor's connection.
        const QSignalBlocker block(m_allow);
        m_allow->setChecked(allowed);
    }
    const bool installed = m_host.commandTool().isInstalled();
    m_toolDetail->setText(installed ? L("已安装，可在终端里使用 mirvelta 命令")
                                    : L("安装后可在终端里使用 mirvelta 命令"));
    m_install->setText(installed ? L("重新安装…") : L("安装…"));
    // Both buttons follow the permission and not the installed state: with commands disallowed, an
    // installed tool still shows the reinstall title, but greyed out.
    m_install->setEnabled(allowed);
    m_copy->setEnabled(allowed);
}
