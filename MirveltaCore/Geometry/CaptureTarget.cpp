/*
 * Maps each kind of capture failure to one message key, which serves two readers:
 * errorDescription() passes it through L() for display, while what() returns the key itself and so
 * builds no string inside a noexcept function.
 */
#include "Geometry/CaptureTarget.h"

#include "Localization/Localization.h"

const char *CaptureFailure::messageKey(Kind kind)
{
    switch (kind) {
    case displayGone: return LK("所选显示器已断开，请重新选择。");
    case windowGone: return LK("所选窗口已不可用，请重新选择。");
    case emptyFrame: return LK("没有获取到画面，请确认窗口可见后再试。");
    case imageTooLarge: return LK("截图超出尺寸上限，请缩小选区。");
    case invalidShortcut: return LK("该快捷键已被使用，或被系统保留。");
    case folderUnavailable: return LK("保存位置不可用，请在设置中重新选择文件夹。");
    case clipboardUnavailable: return LK("无法写入剪贴板，请重试。");
    case encodingFailed: return LK("无法生成 PNG，请重试。");
    }
    return "";
}

QString CaptureFailure::errorDescription() const { return L(messageKey(m_kind)); }

const char *CaptureFailure::what() const noexcept { return messageKey(m_kind); }
