/*
 * Fetches the stored PNG asynchronously, then copies it and reports the outcome through the
 * feedback callbacks.
 */
#include "History/HistoryCopy.h"

#include "History/HistoryStore.h"
#include "Localization/Localization.h"
#include "Output/ImageOutput.h"

namespace HistoryCopy {

void copy(HistoryStore &store, const HistoryEntry &entry, QObject *context, const Feedback &feedback)
{
    // Taken by value, since the entry is only a reference and may be gone when the bytes arrive.
    const double scale = entry.scale;
    store.pngData(entry.id).then(context, [context, scale, feedback](const QByteArray &png) {
        // Empty bytes count as a lost capture, and the clipboard stays untouched.
        if (png.isEmpty()) {
            feedback.toast(L("这张截图已经找不到了"), QStringLiteral("circle-alert"));
            return;
        }
        ImageOutput::copy(png, scale)
            .then(context, [feedback] { feedback.toast(L("已复制到剪贴板"), QStringLiteral("circle-check")); })
            .onFailed(context, [feedback](const std::exception &error) { feedback.showError(error); });
    });
}

} // namespace HistoryCopy
