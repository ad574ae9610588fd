/*
 * Turns the end of an update check into a short notice, a message box or silence, depending on the
 * outcome and on who started the check. Everything is shown through the hooks, which must be set
 * before a result arrives.
 */
#include "Updates/UpdateNotices.h"

#include "Localization/Localization.h"

#include <utility>

UpdateNotices::UpdateNotices(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

void UpdateNotices::checkFinished(UpdaterBackend::Outcome outcome, const QString &detail, bool userInitiated)
{
    using Outcome = UpdaterBackend::Outcome;
    switch (outcome) {
    case Outcome::upToDate:
        if (userInitiated)
            m_hooks.notify(L("Mirvelta 已是最新版本"), QStringLiteral("circle-check"));
        return;
    case Outcome::available:
        m_hooks.notify(L("Mirvelta %@ 可以更新，在设置里点“检查更新…”即可下载", detail),
                       QStringLiteral("circle-arrow-down"));
        return;
    case Outcome::staged: {
        // Nobody is waiting for a scheduled check, so a notice replaces the question; the version
        // is installed at quit either way.
        if (!userInitiated) {
            m_hooks.notify(L("Mirvelta %@ 已下载，退出时安装", detail), QStringLiteral("circle-arrow-down"));
            return;
        }
        auto *ready = new QMessageBox(QMessageBox::Information, QStringLiteral("Mirvelta"), {});
        ready->setTextFormat(Qt::PlainText);
        ready->setText(L("Mirvelta %@ 已下载", detail));
        ready->setInformativeText(L("新版本将在退出 Mirvelta 时安装，也可以现在重新打开。"));
        QPushButton *now = ready->addButton(L("现在重新打开"), QMessageBox::AcceptRole);
        ready->addButton(L("稍后"), QMessageBox::RejectRole);
        ready->setDefaultButton(now);
        // The answer comes later, handled in this object's thread. Any role but AcceptRole changes
        // nothing, and the version stays staged until the app quits.
        m_hooks.ask(ready).then(this, [this](QMessageBox::ButtonRole answer) {
            if (answer == QMessageBox::AcceptRole)
                m_hooks.restart();
        });
        return;
    }
    case Outcome::failed:
        // A scheduled check that failed was logged by the updater; it tries again tomorrow.
        if (!userInitiated)
            return;
        auto *failure = new QMessageBox(QMessageBox::Warning, QStringLiteral("Mirvelta"), {});
        // The reason names addresses from the feed: shown as plain text, never read as markup.
        failure->setTextFormat(Qt::PlainText);
        failure->setText(L("没能检查更新：%@", detail));
        // The single button only dismisses the message, so the answer is not looked at.
        failure->addButton(L("好"), QMessageBox::AcceptRole);
        (void)m_hooks.ask(failure);
        return;
    }
}
