#pragma once

#include "Beautify/BeautifyStyle.h"
#include "Output/ImageFormat.h"

#include <array>
#include <QObject>
#include <QVariant>

class QSettings;

// The persisted settings, one model over one table of keys (AppSettings.cpp). Construction reads
// them: absent or unusable stored values give the fallbacks, and nothing is written back. An
// assignment stores the value and notifies, then writes it by its key's rule (on every assignment,
// or only on a change) and, when written, announces `written` for the change paths; when the write
// fails, the value returns to the stored one and `writeFailed` says why.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showsMenuBarIcon READ showsMenuBarIcon WRITE setShowsMenuBarIcon NOTIFY showsMenuBarIconChanged)
    Q_PROPERTY(bool playsCaptureSound READ playsCaptureSound WRITE setPlaysCaptureSound NOTIFY playsCaptureSoundChanged)
    Q_PROPERTY(bool freezesScreen READ freezesScreen WRITE setFreezesScreen NOTIFY freezesScreenChanged)
    Q_PROPERTY(bool showsDockIcon READ showsDockIcon WRITE setShowsDockIcon NOTIFY showsDockIconChanged)
    Q_PROPERTY(bool opensRecognizedText READ opensRecognizedText WRITE setOpensRecognizedText NOTIFY
                   opensRecognizedTextChanged)
    Q_PROPERTY(ImageFormat imageFormat READ imageFormat WRITE setImageFormat NOTIFY imageFormatChanged)
    Q_PROPERTY(bool keepsHistory READ keepsHistory WRITE setKeepsHistory NOTIFY keepsHistoryChanged)
    Q_PROPERTY(int historyDays READ historyDays WRITE setHistoryDays NOTIFY historyDaysChanged)
    Q_PROPERTY(bool allowsCommands READ allowsCommands WRITE setAllowsCommands NOTIFY allowsCommandsChanged)
    Q_PROPERTY(BeautifyStyle beautify READ beautify WRITE setBeautify NOTIFY beautifyChanged)

public:
    // In the order of the table.
    enum class Key {
        showsMenuBarIcon,
        playsCaptureSound,
        freezesScreen,
        showsDockIcon,
        opensRecognizedText,
        imageFormat,
        keepsHistory,
        historyDays,
        allowsCommands,
        beautify,
    };
    Q_ENUM(Key)
    static constexpr int keyCount = 10;

    // Reads every key from `preferences`, which must outlive the model.
    explicit AppSettings(QSettings &preferences, QObject *parent = nullptr);

    bool showsMenuBarIcon() const { return value(Key::showsMenuBarIcon).toBool(); }
    void setShowsMenuBarIcon(bool on) { assign(Key::showsMenuBarIcon, on); }
    bool playsCaptureSound() const { return value(Key::playsCaptureSound).toBool(); }
    void setPlaysCaptureSound(bool on) { assign(Key::playsCaptureSound, on); }
    bool freezesScreen() const { return value(Key::freezesScreen).toBool(); }
    void setFreezesScreen(bool on) { assign(Key::freezesScreen, on); }
    bool showsDockIcon() const { return value(Key::showsDockIcon).toBool(); }
    void setShowsDockIcon(bool on) { assign(Key::showsDockIcon, on); }
    bool opensRecognizedText() const { return value(Key::opensRecognizedText).toBool(); }
    void setOpensRecognizedText(bool on) { assign(Key::opensRecognizedText, on); }
    ImageFormat imageFormat() const { return value(Key::imageFormat).value<ImageFormat>(); }
    void setImageFormat(ImageFormat format) { assign(Key::imageFormat, QVariant::fromValue(format)); }
    bool keepsHistory() const { return value(Key::keepsHistory).toBool(); }
    void setKeepsHistory(bool on) { assign(Key::keepsHistory, on); }
    int historyDays() const { return value(Key::historyDays).toInt(); }
    void setHistoryDays(int days) { assign(Key::historyDays, days); }
    bool allowsCommands() const { return value(Key::allowsCommands).toBool(); }
    void setAllowsCommands(bool on) { assign(Key::allowsCommands, on); }
    BeautifyStyle beautify() const { return value(Key::beautify).value<BeautifyStyle>(); }
    void setBeautify(const BeautifyStyle &style) { assign(Key::beautify, QVariant::fromValue(style)); }

signals:
    void showsMenuBarIconChanged();
    void playsCaptureSoundChanged();
    void freezesScreenChanged();
    void showsDockIconChanged();
    void opensRecognizedTextChanged();
    void imageFormatChanged();
    void keepsHistoryChanged();
    void historyDaysChanged();
    void allowsCommandsChanged();
    void beautifyChanged();
    // After an assignment has been written: the moment for the setting's change path.
    void written(AppSettings::Key key);
    // An assignment that did not reach the file: the setting is back at its stored value.
    // `reason` is in the interface language.
    void writeFailed(const QString &file, const QString &reason);

private:
    const QVariant &value(Key key) const { return m_values[size_t(key)]; }
    void assign(Key key, const QVariant &value);

    QSettings &m_preferences;
    std::array<QVariant, keyCount> m_values;
};
