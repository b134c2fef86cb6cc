#pragma once
// The one face both recording engines show the panel: start, stop, state and the levels. The
// wave-in engine (CAudioPlayRec) keeps its own interface and is adapted here; the endpoint engine
// (CEndpointRecorder) implements this directly. Both report their close to the owner as the
// wave-in close message (MM_WIM_CLOSE), so the panel's run rules treat them alike.
#include <windows.h>

#include "audio/audio_engine_win.h"
#include "common/shared_value.h"

class IRecordingEngine {
public:
    virtual ~IRecordingEngine() = default;
    // On the thread that created the engine; true also when already recording.
    virtual bool StartRecord() = 0;
    // From any thread; the close notification follows.
    virtual void Stop() = 0;
    // Unopened 0, Ready 1, Recording 2, Stopping 3 (as CAudioPlayRec).
    virtual int GetState() const = 0;
    virtual const SharedInt& LeftLevel() const = 0;
    virtual const SharedInt& RightLevel() const = 0;
};

class WaveInRecording final : public IRecordingEngine {
public:
    explicit WaveInRecording(CAudioPlayRec& engine) : e_(engine) {}
    bool StartRecord() override { return e_.StartRecord(); }
    void Stop() override { e_.Stop(); }
    int GetState() const override { return e_.GetState(); }
    const SharedInt& LeftLevel() const override { return e_.m_nLeftLevel; }
    const SharedInt& RightLevel() const override { return e_.m_nRightLevel; }

private:
    CAudioPlayRec& e_;
};
