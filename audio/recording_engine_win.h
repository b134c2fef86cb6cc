#pragma once
// The one face both recording engines show the panel: open, stop, state, the levels, and their
// reports (opened, failed to open, levels, closed, lost) as RecordingEvents for the recording's
// owner (audio/recording_owner.h). The wave-in engine (CAudioPlayRec) keeps its own interface
// and is adapted here; the endpoint engine (CEndpointRecorder) implements this directly.
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "audio/audio_engine.h"  // EngineState
#include "audio/audio_engine_win.h"
#include "audio/recording_owner.h"
#include "common/shared_value.h"

// An engine's report, on the thread that created the engine, with its words for a failure.
using RecordingEventFn = void (*)(RecordingEvent event, const std::string& detail, void* owner);

class IRecordingEngine {
public:
    virtual ~IRecordingEngine() = default;
    // On the thread that created the engine. The result comes as Opened or OpenFailed, possibly
    // before this returns; no message box of its own.
    virtual void Open() = 0;
    // From any thread; Closed follows.
    virtual void Stop() = 0;
    virtual EngineState GetState() const = 0;
    virtual const SharedInt& LeftLevel() const = 0;
    virtual const SharedInt& RightLevel() const = 0;
};

class WaveInRecording final : public IRecordingEngine {
public:
    explicit WaveInRecording(CAudioPlayRec& engine) : e_(engine) {}
    void SetSink(RecordingEventFn fn, void* owner) {
        fn_ = fn;
        owner_ = owner;
        e_.SetReportSink(fn ? &WaveInRecording::OnEngineWords : nullptr, this);
    }
    void Open() override {
        // The engine's words of a refused start ("WAVEIN:%x:%s %s", "Class status error") become
        // the failure's detail instead of a message box that would come before the run ended;
        // those of a start that succeeded follow its Opened as a warning.
        std::string words, warnings;
        if (e_.StartRecord(&words, &warnings)) {
            Report(RecordingEvent::Opened);
            if (!warnings.empty()) Report(RecordingEvent::Warning, warnings);
        } else {
            Report(RecordingEvent::OpenFailed, words);
        }
    }
    void Stop() override { e_.Stop(); }
    EngineState GetState() const override { return static_cast<EngineState>(e_.GetState()); }
    const SharedInt& LeftLevel() const override { return e_.m_nLeftLevel; }
    const SharedInt& RightLevel() const override { return e_.m_nRightLevel; }
    // The wave-in engine's notification (CAudioPlayRec::NotifyFn), told in the common words.
    void OnWaveMessage(UINT message) {
        if (message == MM_WIM_DATA) Report(RecordingEvent::Data);
        else if (message == MM_WIM_CLOSE) Report(RecordingEvent::Closed);
    }

private:
    // The engine's words of a step that failed outside a start. While it records, a block could
    // not go back to the device (the levels would freeze): the recording cannot be counted on.
    // Otherwise it was its close, which ends all the same.
    static void OnEngineWords(const std::string& words, void* self) {
        auto* me = static_cast<WaveInRecording*>(self);
        const bool recording = me->GetState() == EngineState::Recording;
        me->Report(recording ? RecordingEvent::Failed : RecordingEvent::Warning, words);
    }
    void Report(RecordingEvent e, const std::string& detail = std::string()) {
        if (fn_) fn_(e, detail, owner_);
    }
    CAudioPlayRec& e_;
    RecordingEventFn fn_ = nullptr;
    void* owner_ = nullptr;
};
