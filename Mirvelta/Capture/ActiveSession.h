/*
 * Holds which one flow owns the app at a moment, as a kind plus the fields that go with it. The
 * factories set the kind and its field together, and the accessors answer null or nothing unless
 * the kind matches, so callers can ask for a flow's object without checking the kind first. A
 * result can still be null when the kind matches but its pointer is empty.
 */
#pragma once

#include "Capture/CaptureAction.h"
#include "Selection/SelectionOverlay.h"

#include <memory>
#include <optional>
#include <QPointer>
#include <QUuid>

class EditorSession;
struct ScrollSession;

enum class RecordingPhase { ready, starting, recording, stopping };

// One recording's record; the recording flow fills in the rest.
struct RecordingSession {
    QUuid id = QUuid::createUuid();
    RecordingPhase phase = RecordingPhase::ready;
};

// The controller's one capture state. Every capture entry point requires `idle`.
struct ActiveSession {
    enum Kind { busy, selecting, editing, scrolling, recording, idle };

    Kind kind = idle;
    // Tells one busy task from another: a task that ends late compares it before it resets the
    // state.
    QUuid busyID;
    QPointer<SelectionOverlay> overlay; // goes null once the finished overlay is deleted
    std::optional<CaptureAction> action;
    // Plain pointer, not owned: nothing here clears it when the editor goes away.
    EditorSession *editorSession = nullptr;
    std::shared_ptr<ScrollSession> scrollSession;
    std::shared_ptr<RecordingSession> recordingSession;

    static ActiveSession makeIdle() { return {}; }
    static ActiveSession makeBusy(QUuid id)
    {
        ActiveSession s;
        s.kind = busy;
        s.busyID = id;
        return s;
    }
    static ActiveSession makeRecording(std::shared_ptr<RecordingSession> session)
    {
        ActiveSession s;
        s.kind = recording;
        s.recordingSession = std::move(session);
        return s;
    }

    bool isIdle() const { return kind == idle; }
    SelectionOverlay *selection() const { return kind == selecting ? overlay.data() : nullptr; }
    EditorSession *editor() const { return kind == editing ? editorSession : nullptr; }
    ScrollSession *scroll() const { return kind == scrolling ? scrollSession.get() : nullptr; }
    RecordingSession *recordingRecord() const { return kind == recording ? recordingSession.get() : nullptr; }
    std::optional<RecordingPhase> recordingPhase() const
    {
        if (auto *r = recordingRecord())
            return r->phase;
        return std::nullopt;
    }
};
