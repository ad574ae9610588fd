/*
 * Builds the shortcuts page once and then only updates it in place. The constructor makes a row
 * for each capture action and keeps the widgets that change in m_rows; refresh() rewrites them
 * from the shortcut routing and the settings controller. Clicks go straight to those two objects,
 * and their change signals lead back to refresh(), so the page holds no shortcut state of its own.
 */
#include "Settings/ShortcutsPage.h"

#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "Glass/GlassCard.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsViews.h"
#include "Shortcuts/ShortcutRouting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SettingsViews;

QString ShortcutsPage::symbol(CaptureAction action)
{
    switch (action) {
    case CaptureAction::quickCopy: return QStringLiteral("clipboard-copy");
    case CaptureAction::quickSave: return QStringLiteral("file-down");
    case CaptureAction::quickEdit: return QStringLiteral("pencil");
    case CaptureAction::quickPin: return QStringLiteral("pin");
    case CaptureAction::quickText: return QStringLiteral("scan-text");
    case CaptureAction::scrollCopy: return QStringLiteral("arrow-down-up");
    case CaptureAction::scrollSave: return QStringLiteral("square-arrow-down");
    case CaptureAction::record: return QStringLiteral("circle-dot");
    case CaptureAction::history: return QStringLiteral("history");
    }
    return {};
}

// Host and settings are kept as references and read on every refresh, so both must outlive the
// page.
ShortcutsPage::ShortcutsPage(SettingsHost &host, SettingsController &settings, QWidget *parent)
    : QWidget(parent), m_host(host), m_settings(settings)
{
    ShortcutRouting &routing = host.shortcuts();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *reset = new QPushButton(L("恢复默认"));
    reset->setObjectName(QStringLiteral("resetShortcuts"));
    reset->setToolTip(L("恢复所有截图快捷键"));
    GlassStyle::glassButton(reset);
    // The click changes nothing on the page directly; the restored keys appear when the routing
    // emits one of the signals connected below.
    connect(reset, &QPushButton::clicked, &routing, &ShortcutRouting::resetShortcuts);

    // card() returns the card and sets `rows` to the layout that takes its contents, so `rows` has
    // no value before this call.
    QVBoxLayout *rows;
    GlassCard *card = SettingsViews::card(&rows);
    for (CaptureAction action : CaptureAction::allCases()) {
        // m_rows grows at the end of each pass, so it is empty only for the first action: nine
        // actions get eight dividers, none above the first row.
        if (!m_rows.isEmpty())
            rows->addWidget(divider());
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(14, 5, 14, 5);
        h->setSpacing(10);
        row->setMinimumHeight(42);
        h->addWidget(SettingsViews::symbol(symbol(action), 15, 20));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(text(action.menuTitle(), 13, false, false));
        auto *conflictLine = new QWidget;
        conflictLine->setObjectName(QStringLiteral("conflictLine"));
        auto *ch = new QHBoxLayout(conflictLine);
        ch->setContentsMargins(0, 0, 0, 0);
        ch->setSpacing(6);
        auto *conflict = text(QString(), 11);
        conflict->setObjectName(QStringLiteral("conflict"));
        setTextColor(conflict, orange());
        conflict->setMaximumHeight(2 * conflict->fontMetrics().lineSpacing()); // two lines at most
        ch->addWidget(conflict, 0, Qt::AlignTop);
        auto *ignore = linkButton(L("忽略"), 11);
        ignore->setObjectName(QStringLiteral("ignoreConflict"));
        ignore->setToolTip(L("不再提示和这些 App 的冲突，直到你改了这个快捷键"));
        // The action is captured by value because the loop variable is gone by the time of the
        // click. With the controller as context, the connection ends if the controller is
        // destroyed.
        connect(ignore, &QPushButton::clicked, &settings,
                [&settings, action] { settings.dismissShortcutConflicts(action); });
        ch->addWidget(ignore, 0, Qt::AlignTop);
        ch->addStretch(1);
        texts->addWidget(conflictLine);
        h->addLayout(texts);
        auto *unavailable = new QLabel;
        unavailable->setObjectName(QStringLiteral("unavailable"));
        unavailable->setPixmap(
            QPixmap::fromImage(Symbols::image(QStringLiteral("circle-alert"), 15, orange(), devicePixelRatioF())));
        unavailable->setToolTip(L("此快捷键当前不可用"));
        unavailable->setAccessibleName(L("快捷键不可用"));
        h->addWidget(unavailable);
        h->addStretch(1);
        auto *key = new QPushButton;
        key->setObjectName(QStringLiteral("key-%1").arg(action.rawValue()));
        // At least 136 wide, so the button does not shrink to a short key text and the column
        // keeps its left edge.
        key->setMinimumWidth(112 + 24);
        key->setFocusPolicy(Qt::NoFocus); // a recording takes every key, Space included
        key->setAccessibleName(L("%@快捷键", action.menuTitle()));
        connect(key, &QPushButton::clicked, &routing, [&routing, action] { routing.beginRecording(action); });
        h->addWidget(key);
        rows->addWidget(row);
        // The order must follow Row's members. Two of them are push buttons and two are labels, so
        // a swapped pair would still compile and update the wrong widget.
        m_rows.append({action, key, conflictLine, conflict, ignore, unavailable});
    }
    column->addWidget(section(sectionHeading(L("全局快捷键"), QStringLiteral("keyboard"), reset), card));
    m_message = text(QString(), 11.5);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setContentsMargins(GlassCard::shadowMargin, 0, GlassCard::shadowMargin, 0);
    column->addWidget(m_message);
    column->addStretch(1);

    // Looping over the signals works because the four member pointers have one type; a signal with
    // other arguments, or of another class like conflictsChanged, needs its own connect.
    for (auto signal : {&ShortcutRouting::shortcutsChanged, &ShortcutRouting::unavailableShortcutsChanged,
                        &ShortcutRouting::recordingChanged, &ShortcutRouting::shortcutMessageChanged})
        connect(&routing, signal, this, &ShortcutsPage::refresh);
    connect(&settings, &SettingsController::conflictsChanged, this, &ShortcutsPage::refresh);
    // The signals report later changes only; this call gives the rows their first texts.
    refresh();
}

// Reads everything afresh, so it can follow any of the signals in any order. Rows are neither
// added nor removed here.
void ShortcutsPage::refresh()
{
    const ShortcutRouting &routing = m_host.shortcuts();
    bool anyConflict = false;
    for (const Row &row : std::as_const(m_rows)) {
        const bool recording = routing.recording() == row.action;
        const QString display = routing.shortcut(row.action).display();
        // Modifiers held alone show as they are pressed; the combination is judged once a key
        // completes it.
        const Qt::KeyboardModifiers held = recording ? routing.recordingModifiers() : Qt::NoModifier;
        row.key->setText(!recording ? display
                         : held    ? Shortcut::modifierText(held) + QStringLiteral("…")
                                   : L("按下组合键…"));
        row.key->setFont(recording ? ShotStyle::font(13, QFont::Medium) : KeyLabel(QString(), 14.5).font());
        // Stays the stored shortcut even while the button shows the recording prompt or the held
        // modifiers.
        row.key->setAccessibleDescription(display);
        row.key->setProperty("prominent", recording);
        GlassStyle::glassButton(row.key, recording);
        const std::optional<ConflictNotice> conflict = m_settings.conflict(row.action);
        row.conflict->setText(conflict ? conflict->summary : QString());
        row.conflict->setToolTip(conflict ? conflict->advice : QString());
        row.ignore->setVisible(conflict && conflict->canDismiss);
        // Hiding the whole line, not just its label, takes its height out of the layout, so a row
        // without a clash shrinks back to its title.
        row.conflictLine->setVisible(conflict.has_value());
        anyConflict = anyConflict || conflict;
        row.unavailable->setVisible(routing.unavailableShortcuts().contains(row.action));
    }
    // The routing's own message comes first, then the hint about marked rows, then the standing
    // help. The first two are shown in orange, the help in the secondary colour.
    const std::optional<QString> message = routing.shortcutMessage();
    if (message)
        m_message->setText(*message);
    else if (anyConflict)
        m_message->setText(L("标出的快捷键和别的快捷键用了同样的按键，按下时可能没反应。点按右侧按键可换一个组合。"));
    else
        m_message->setText(L("点按右侧按键即可修改。设置时按 Esc 取消。"));
    setTextColor(m_message, message || anyConflict ? orange() : secondary(m_message));
}
