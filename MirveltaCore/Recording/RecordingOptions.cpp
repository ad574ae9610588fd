/*
 * Reads and writes the recording choices straight through Settings::open(), keeping no copy here.
 * A getter falls back to its default when the stored value is missing or has the wrong form, and
 * look() also logs what it had to reject. Getters write nothing back.
 */
#include "Recording/RecordingOptions.h"

#include "Commands/CommandJson.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"

#include <nlohmann/json.hpp>

namespace {

constexpr auto ratioKey = "recordSelectionRatio";
constexpr auto systemAudioKey = "recordSystemAudio";
constexpr auto microphoneKey = "recordMicrophone";
constexpr auto lookKey = "recordLook";

bool storedSwitch(const char *key)
{
    // The type is checked as well because toBool() also converts text and numbers; a stored 1
    // reads as off.
    const QVariant v = Settings::open()->value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

namespace RecordingOptions {

CanvasRatio selectionRatio()
{
    const auto stored = Settings::text(Settings::open()->value(QLatin1String(ratioKey)));
    const auto ratio = stored ? CanvasRatio::fromRawValue(*stored) : std::nullopt;
    return ratio.value_or(CanvasRatio::automatic);
}

void setSelectionRatio(CanvasRatio ratio) { Settings::open()->setValue(QLatin1String(ratioKey), ratio.rawValue()); }

bool systemAudio() { return storedSwitch(systemAudioKey); }
void setSystemAudio(bool on) { Settings::open()->setValue(QLatin1String(systemAudioKey), on); }
bool microphone() { return storedSwitch(microphoneKey); }
void setMicrophone(bool on) { Settings::open()->setValue(QLatin1String(microphoneKey), on); }

RecordingLook look()
{
    const QVariant stored = Settings::open()->value(QLatin1String(lookKey));
    // Nothing stored yet is normal, so it gives the default without a warning.
    if (!stored.isValid())
        return {};
    const auto text = Settings::text(stored);
    // A value that is not text, text that does not parse and JSON that is not an object all end as
    // an empty `look`.
    const std::optional<nlohmann::json> j = text ? CommandJson::parse(text->toUtf8()) : std::nullopt;
    QStringList repaired;
    const std::optional<RecordingLook> look = j ? RecordingLook::fromJson(*j, &repaired) : std::nullopt;
    if (!look) {
        qCWarning(lcRecording) << "the stored recording look is not a look; using the default look";
        return {};
    }
    // The repaired look is not written back, so the warning returns on each read until setLook()
    // replaces the stored text.
    if (!repaired.isEmpty())
        qCWarning(lcRecording) << "the stored recording look had unusable members, defaults used for" << repaired;
    return *look;
}

void setLook(const RecordingLook &look)
{
    try {
        // dump() throws on text that is not valid UTF-8, which the handler below turns into a
        // removal.
        Settings::open()->setValue(QLatin1String(lookKey), QString::fromStdString(look.toJson().dump()));
    } catch (const nlohmann::json::exception &e) {
        // Removed rather than left stale: the next read gives the default look.
        qCWarning(lcRecording) << "the recording look could not be written:" << e.what();
        Settings::open()->remove(QLatin1String(lookKey));
    }
}

} // namespace RecordingOptions
