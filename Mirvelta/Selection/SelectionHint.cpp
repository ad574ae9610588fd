/*
 * Chooses the one line of advice shown for the current state of a selection. selectionHint tests
 * the states in order of priority and returns at the first match: a selection that is too small,
 * then recording, then scrolling, then a hovered window or screen, and last a plain drag, whose
 * text ends with what happens on release. Moving a test changes which hint wins.
 */
#include "Selection/SelectionHint.h"

#include "Localization/Localization.h"

#include <QTextBoundaryFinder>

QString hintTitle(const QString &title)
{
    // Boundaries are counted in graphemes while `end` is a UTF-16 position, so an emoji made of
    // several code units is kept whole or dropped whole. A title of 30 graphemes is cut after the
    // 24th, with no ellipsis; an empty title has no next boundary and gives an empty string.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
    int count = 0;
    qsizetype end = 0;
    while (count < 24 && graphemes.toNextBoundary() >= 0) {
        end = graphemes.position();
        ++count;
    }
    return title.left(end);
}

SelectionHintRow selectionHint(CaptureAction action, const SelectionHintState &state)
{
    // Once a drag has moved, both flags are false, so whatever lies under the pointer no longer
    // affects the hint. At most one of them is true.
    const bool hoverWindow = !state.dragMoved && state.hover && state.hover->kind == SelectionHoverTarget::window;
    const bool hoverScreen = !state.dragMoved && state.hover && state.hover->kind == SelectionHoverTarget::screen;
    const QString title = hoverWindow ? hintTitle(state.hover->title) : QString();
    const bool free = state.ratio == CanvasRatio::automatic;
    const bool effectiveFree = state.effectiveRatio == CanvasRatio::automatic;
    const QString warning = QStringLiteral("triangle-alert");

    if (state.smallSelection && action.records())
        return {warning, L("选区太小，请框选大一些的区域  ·  esc 取消")};
    if (state.smallSelection)
        return {warning, L("选区太小，请重新框选滚动内容  ·  esc 取消")};
    if (action.records()) {
        const QString symbol = QStringLiteral("circle-dot");
        if (hoverScreen)
            return {symbol, L("点按录制整个屏幕  ·  拖动框选区域  ·  esc 取消")};
        if (hoverWindow)
            return {symbol, L("点按录制「%@」  ·  拖动框选区域  ·  esc 取消", title)};
        if (effectiveFree)
            return {symbol, L("拖动框选录制区域  ·  点按选窗口  ·  esc 取消")};
        return {symbol, L("按 %@ 拖动框选录制区域  ·  点按选窗口  ·  esc 取消", state.effectiveRatio.title())};
    }
    // A scrolling capture ignores the hovered target and the ratio; only its output title varies.
    if (action.scrolls())
        return {QStringLiteral("square-arrow-down"), L("框选滚动区域  ·  %@  ·  esc 取消", action.outputTitle())};
    if (hoverWindow) {
        const QString symbol = QStringLiteral("app-window-mac");
        if (free)
            return {symbol, L("点按截取「%@」  ·  拖动框选任意区域  ·  esc 取消", title)};
        return {symbol, L("点按截取「%@」  ·  按 %@ 拖动框选  ·  esc 取消", title, state.ratio.title())};
    }
    if (hoverScreen) {
        const QString symbol = QStringLiteral("monitor");
        if (free)
            return {symbol, L("点按截取整个屏幕  ·  拖动框选任意区域  ·  esc 取消")};
        return {symbol, L("点按截取整个屏幕  ·  按 %@ 拖动框选  ·  esc 取消", state.ratio.title())};
    }
    // The order matters if an action answers yes to more than one of these questions: the first
    // match names the outcome, and copying is what remains.
    QString release;
    if (action.pins())
        release = L("松手后钉在屏幕上");
    else if (action.opensDesk())
        release = L("松手后打开编辑台");
    else if (action.recognizesText())
        release = L("松手后识别文字");
    // Release delivers at once while there is no in-place editor to annotate in.
    else if (action.saves())
        release = L("松手后保存到文件夹");
    else
        release = L("松手后复制到剪贴板");
    const QString symbol = QStringLiteral("scan");
    if (effectiveFree)
        return {symbol, L("拖动框选  ·  点按选窗口  ·  esc 取消  ·  ") + release};
    return {symbol, L("按 %@ 拖动框选  ·  点按选窗口  ·  esc 取消  ·  ", state.effectiveRatio.title()) + release};
}
