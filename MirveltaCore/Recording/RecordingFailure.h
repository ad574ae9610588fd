#pragma once

#include "Localization/UserFacingError.h"

#include <QString>

// The failures of recording, rendering and exporting, each with one sentence for the user.
class RecordingFailure : public UserFacingError {
public:
    enum Kind { exportFailed, writerFailed, tooShort, nothingRecorded };

    RecordingFailure(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // Looked up when read, so it follows the interface language.
    QString errorDescription() const override;
    const char *what() const noexcept override;
    bool operator==(const RecordingFailure &o) const { return m_kind == o.m_kind; }
    bool operator==(Kind k) const { return m_kind == k; }

    // The Simplified-Chinese key of a kind's message.
    static const char *messageKey(Kind kind);

private:
    Kind m_kind;
};

inline size_t qHash(const RecordingFailure &f, size_t seed = 0) noexcept { return size_t(f.kind()) ^ seed; }
