/*
 * Maps each failure kind to one message key, which errorDescription() translates at the time of
 * the call and what() returns as it stands.
 */
#include "Recording/RecordingFailure.h"

#include "Localization/Localization.h"

const char *RecordingFailure::messageKey(Kind kind)
{
    switch (kind) {
    case exportFailed: return LK("视频导出失败，请重试。");
    case writerFailed: return LK("无法写入录屏文件，请确认磁盘空间足够后重试。");
    case tooShort: return LK("录制时间太短，没有生成视频。");
    case nothingRecorded: return LK("没有录到画面，请确认要录的内容在屏幕上可见后再试。");
    }
    // Reached only by a value outside the enum.
    return "";
}

QString RecordingFailure::errorDescription() const { return L(messageKey(m_kind)); }

const char *RecordingFailure::what() const noexcept { return messageKey(m_kind); }
