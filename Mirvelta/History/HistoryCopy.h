#pragma once

#include <exception>
#include <functional>
#include <QString>

class HistoryStore;
class QObject;
struct HistoryEntry;

// Puts a stored capture on the clipboard again, from its stored PNG bytes (not re-encoded).
namespace HistoryCopy {

struct Feedback {
    std::function<void(const QString &text, const QString &symbol)> toast;
    std::function<void(const std::exception &error)> showError;
};
void copy(HistoryStore &store, const HistoryEntry &entry, QObject *context, const Feedback &feedback);

} // namespace HistoryCopy
