#include "Shell/QuitGuard.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QPushButton>

QuitGuard::QuitGuard(ShowAlert showAlert) : m_showAlert(std::move(showAlert)) {}

void QuitGuard::addSource(Source source) { m_sources.append(std::move(source)); }

QList<UnfinishedWork> QuitGuard::collect() const
{
    QList<UnfinishedWork> units;
    for (const Source &source : m_sources)
        if (source.unit)
            if (std::optional<UnfinishedWork> unit = source.unit())
                units.append(*unit);
    return units;
}

QuitGuard::Question QuitGuard::question(const QList<UnfinishedWork> &units)
{
    if (units.size() == 1)
        return {units.front().message, units.front().detail};
    QStringList lines;
    for (const UnfinishedWork &unit : units)
        lines.append(QStringLiteral("• ") + unit.item);
    return {L("退出会丢失下面这些内容，确定退出吗？"), lines.join(QLatin1Char('\n'))};
}

void QuitGuard::ask(const std::function<void()> &quit)
{
    if (m_asking)
        return;
    const QList<UnfinishedWork> units = collect();
    if (units.isEmpty()) {
        quit();
        return;
    }
    const Question q = question(units);
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), q.message);
    alert->setInformativeText(q.informative);
    QPushButton *quitButton = alert->addButton(L("退出"), QMessageBox::AcceptRole);
    alert->addButton(L("取消"), QMessageBox::RejectRole);
    alert->setDefaultButton(quitButton);
    m_asking = true;
    qCInfo(lcShell) << "asking before quitting:" << units.size() << "piece(s) of unfinished work";
    m_showAlert(alert).then([this, quit](QMessageBox::ButtonRole role) {
        m_asking = false;
        if (role == QMessageBox::AcceptRole) {
            quit();
            return;
        }
        // A quit a language change asked for must not reopen the app at some later quit.
        AppLanguage::relaunchRequested = false;
        for (const Source &source : m_sources)
            if (source.show && source.show())
                return;
    });
}

std::optional<UnfinishedWork> QuitGuard::recordingUnit(bool recording, bool exporting, int unexported)
{
    if (recording)
        return UnfinishedWork{L("正在录屏，确定退出吗？"), L("退出后这次录制的内容会丢失。"), L("正在录制的录屏")};
    if (exporting)
        return UnfinishedWork{L("录屏正在导出，确定退出吗？"), L("退出会中止导出，没有导出的录屏会被删除。"),
                              L("正在导出的录屏")};
    if (unexported <= 0)
        return std::nullopt;
    return UnfinishedWork{unexported == 1 ? L("有一段录屏还没有导出") : L("有 %ld 段录屏还没有导出", unexported),
                          L("退出后没有导出的录屏会被删除。"), L("%ld 段没有导出的录屏", unexported)};
}

UnfinishedWork QuitGuard::deskUnit()
{
    return {L("有截图的标注还没有保存，确定退出吗？"), L("这些标注还没有拷贝、保存或钉住，退出后会丢失。"),
            L("截图上还没有保存的标注")};
}

UnfinishedWork QuitGuard::recognizedTextUnit()
{
    return {L("有修改过的识别文字还没有复制，确定退出吗？"), L("退出后这些修改会丢失。"),
            L("改过但还没有复制的识别文字")};
}
