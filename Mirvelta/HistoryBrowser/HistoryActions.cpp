/*
 * Opens, closes and toggles the one history browser, and empties the store after a confirmation.
 * The shared state is m_browser: while it is null, nothing counts as open and the closing calls do
 * nothing. The browser reports its own end through onClose, which clears that pointer during close
 * itself, so a new browser can be opened straight afterwards.
 */
#include "HistoryBrowser/HistoryActions.h"

#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryBrowser.h"
#include "Localization/Localization.h"

#include <QPushButton>
#include <QTimer>

HistoryActions::HistoryActions(HistoryStore &store, QSettings &settings, Host host, QObject *parent)
    : QObject(parent), m_store(store), m_settings(settings), m_host(std::move(host))
{
    // Once the launch has settled, so that the first opening does not wait for it.
    QTimer::singleShot(std::chrono::seconds(2), this, [] { HistoryBrowser::prepare(); });
}

HistoryActions::~HistoryActions() { delete m_browser.data(); }

void HistoryActions::showHistory()
{
    m_host.endShortcutRecording();
    if (m_browser || !m_host.canOpen())
        return;
    // With history off, the user gets a toast instead of an empty browser.
    if (!m_host.keepsHistory()) {
        m_host.toast(L("截图历史已关闭，可在设置中打开"), QStringLiteral("history"));
        return;
    }
    m_host.closeToast();
    m_store.prune();
    auto *browser = new HistoryBrowser(m_store, m_settings, m_host.statusItemFrame());
    const QPointer<HistoryActions> self(this);
    browser->onCopy = [self](const HistoryEntry &entry) {
        if (self)
            self->m_host.copy(entry);
    };
    browser->onPin = [self](const HistoryEntry &entry) {
        if (self)
            self->m_host.pin(entry);
    };
    // Deletion is deferred because close, and then copySelected or pinSelected, still run inside
    // the browser after this callback returns.
    browser->onClose = [self, browser] {
        if (self && self->m_browser == browser)
            self->m_browser = nullptr;
        browser->deleteLater();
    };
    // Set before show, which closes the browser at once when there is no screen; onClose must find
    // the pointer to clear it.
    m_browser = browser;
    browser->show();
}

bool HistoryActions::isOpen() const { return m_browser; }

HistoryBrowser *HistoryActions::browser() const { return m_browser; }

void HistoryActions::toggleHistory()
{
    if (m_browser)
        closeHistory();
    else
        showHistory();
}

void HistoryActions::closeHistory()
{
    if (m_browser)
        m_browser->close(true);
}

std::optional<RunningApplication> HistoryActions::closeHistoryForCapture()
{
    if (!m_browser)
        return std::nullopt;
    // Read before the close, whose onClose clears m_browser.
    std::optional<RunningApplication> previous = m_browser->previousApp();
    m_browser->close(true, false);
    return previous;
}

void HistoryActions::closeHistoryQuietly()
{
    if (m_browser)
        m_browser->close(false);
}

void HistoryActions::clearHistory()
{
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Mirvelta"),
                                  L("清空全部 %ld 张截图历史？", int(m_store.entries().size())));
    alert->setInformativeText(L("收藏的截图也会删除，无法恢复。"));
    QPushButton *clear = alert->addButton(L("清空"), QMessageBox::DestructiveRole);
    alert->addButton(L("取消"), QMessageBox::RejectRole);
    alert->setDefaultButton(clear);
    const QPointer<HistoryActions> self(this);
    m_host.showAlert(alert).then(this, [self](QMessageBox::ButtonRole role) {
        if (!self || role != QMessageBox::DestructiveRole)
            return;
        // The browser goes first, so it is not left showing entries that clear removes.
        self->closeHistory();
        self->m_store.clear();
    });
}
