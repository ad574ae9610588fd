/*
 * Maps capture actions to titles, stored numbers and the remembered selection ratio. A ratio is
 * read and written through the same key lookup, so actions that share a key share the ratio, while
 * recording keeps its own through RecordingOptions.
 */
#include "Capture/CaptureAction.h"

#include "Localization/Localization.h"
#include "Recording/RecordingOptions.h"
#include "Settings/Settings.h"

std::optional<CaptureAction> CaptureAction::fromRawValue(int raw)
{
    // A number without an action gives nothing: 9 yields quickEdit, 0 or 10 yields nullopt.
    for (CaptureAction a : allCases()) {
        if (a.rawValue() == raw)
            return a;
    }
    return std::nullopt;
}

QString CaptureAction::menuTitle() const
{
    switch (m_value) {
    case quickCopy: return L("截图并复制");
    case quickSave: return L("截图并保存");
    case quickEdit: return L("截图并编辑");
    case quickPin: return L("截图并钉住");
    case quickText: return L("识别文字");
    case scrollCopy: return L("长截图并复制");
    case scrollSave: return L("长截图并保存");
    case record: return L("录屏");
    case history: return L("截图历史");
    }
    return {};
}

QString CaptureAction::outputTitle() const
{
    switch (m_value) {
    case quickCopy:
    case scrollCopy: return L("复制到剪贴板");
    case quickSave:
    case scrollSave: return L("保存到文件夹");
    case quickEdit: return L("在编辑台中打开");
    case quickPin: return L("钉在屏幕上");
    case quickText: return L("识别文字并复制");
    case record: return L("录制视频");
    case history: return L("截图历史");
    }
    return {};
}

// One key for four actions: a ratio set while copying is also the one the next pin starts with.
// Null means the action remembers no ratio.
const char *CaptureAction::selectionRatioKey() const
{
    switch (m_value) {
    case quickCopy:
    case quickSave:
    case quickEdit:
    case quickPin: return "shotSelectionRatio";
    default: return nullptr;
    }
}

CanvasRatio CaptureAction::selectionRatio() const
{
    if (m_value == record)
        return RecordingOptions::selectionRatio();
    const char *key = selectionRatioKey();
    if (!key)
        return CanvasRatio::automatic;
    const auto stored = Settings::text(Settings::open()->value(QLatin1String(key)));
    if (!stored)
        return CanvasRatio::automatic;
    // A stored value that is no known ratio counts as automatic, like a missing one.
    return CanvasRatio::fromRawValue(*stored).value_or(CanvasRatio(CanvasRatio::automatic));
}

void CaptureAction::setSelectionRatio(CanvasRatio ratio) const
{
    // Without a key nothing is stored: quickText, for one, drops the ratio silently.
    if (m_value == record)
        RecordingOptions::setSelectionRatio(ratio);
    else if (const char *key = selectionRatioKey())
        Settings::open()->setValue(QLatin1String(key), ratio.rawValue());
}
