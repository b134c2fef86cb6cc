#include "audio/audio_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::string FormatWaveError(uint32_t code, const std::string& systemText, const char* what) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
    return std::string("WAVEIN:") + hex + ":" + systemText + " " + what;
}

int32_t PeakLevel(const uint8_t* data, uint32_t bytes) {
    const uint32_t samples = bytes / 2;
    int32_t peak = 0;
    // Sample 0 is left out on purpose: the level has always been taken from the rest of the block.
    for (uint32_t i = 1; i < samples; ++i) {
        const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        const int32_t a = v < 0 ? -v : v;  // -32768 gives 32768 in 32 bits
        if (a > peak) peak = a;
    }
    return peak;
}

bool IsUsableDeviceId(uint32_t deviceId, uint32_t numInputDevices) {
    // Only recording devices count: a machine may have fewer playback devices than microphones.
    return deviceId == kWaveMapper || deviceId < numInputDevices;
}

AudioCaptureCore::~AudioCaptureCore() = default;

void AudioCaptureCore::ReportWaveError(const char* what, uint32_t code) {
    Report(FormatWaveError(code, dev_.ErrorText(code), what));
}

void AudioCaptureCore::Finish() {
    // One at a time: a message box runs a message loop in which another notification may add and
    // show its own message; popping first keeps each text shown exactly once.
    while (!pending_.empty()) {
        std::string text = std::move(pending_.front());
        pending_.pop_front();
        host_.ShowMessage(text);
    }
    if (closedWithoutNotice_) {
        closedWithoutNotice_ = false;
        host_.NotifyOwner(kMmWimClose);
    }
}

void AudioCaptureCore::AllocBuffers() {
    const size_t total = size_t(bufCount_) * kBufSize;
    blocks_.reset(new uint8_t[total]());
    left_.reset(new uint8_t[kBufSize]());
    right_.reset(new uint8_t[kBufSize]());
    dev_.AllocHeaders(bufCount_);
}

void AudioCaptureCore::FreeBuffers() {
    dev_.FreeHeaders();
    blocks_.reset();
    left_.reset();
    right_.reset();
}

void AudioCaptureCore::SetDevice(uint32_t deviceId) {
    // Headers may only be dropped once the device has let go of them.
    if (dev_.IsOpen()) ForceClose();
    FreeBuffers();
    deviceId_ = deviceId;
    Finish();
}

bool AudioCaptureCore::Create(uint32_t deviceId) {
    SetDevice(deviceId);
    if (!IsUsableDeviceId(deviceId_, dev_.NumInputDevices())) {
        Report("Error audio device");
        Finish();
        return false;
    }
    return true;
}

void AudioCaptureCore::Created() { SetState(EngineState::Ready); }

void AudioCaptureCore::ReportCreateWindowFailed() {
    Report("Create window failed");
    Finish();
}

bool AudioCaptureCore::StartRecord() {
    const EngineState state = State();
    if (state == EngineState::Recording) return true;
    if (state != EngineState::Ready) {
        Report("Class status error");
        Finish();
        return false;
    }
    format_ = CaptureFormat{};
    FreeBuffers();
    bufCount_ = uint16_t(format_.bitsPerSample / 8 + format_.samplesPerSec / 11025 + format_.channels);
    AllocBuffers();

    uint32_t r = dev_.Open(deviceId_, format_);
    if (r != 0) {
        ReportWaveError("waveInOpen()", r);
        FreeBuffers();
        Finish();
        return false;
    }
    queued_ = 0;
    for (int i = 0; i < bufCount_; ++i) QueueBuffer(i);

    r = dev_.Start();
    if (r != 0) {
        ReportWaveError("waveInStart() failed", r);
        // The device is open with the blocks queued on it: take them back and close it before
        // the memory goes, or the device would write into freed blocks.
        ForceClose();
        queued_ = 0;
        FreeBuffers();
        Finish();
        return false;
    }
    ++m_nSession;
    SetState(EngineState::Recording);
    Finish();
    return true;
}

void AudioCaptureCore::QueueBuffer(int i) {
    dev_.InitHeader(i, blocks_.get() + size_t(i) * kBufSize, kBufSize);
    uint32_t r = dev_.Prepare(i);
    if (r != 0) { ReportWaveError("AddInputBufferToQueue Failed", r); return; }
    r = dev_.Add(i);
    if (r != 0) { ReportWaveError("waveInAddBuffer() failed", r); return; }
    ++queued_;
}

void AudioCaptureCore::Stop() {
    if (State() != EngineState::Recording) return;
    host_.StartCloseTimer(kCloseTimerMs);
    SetState(EngineState::Stopping);
}

void AudioCaptureCore::StopSession(int32_t session) {
    // A stop that was asked for one recording never ends a later one.
    if (session == m_nSession) Stop();
}

void AudioCaptureCore::OnWaveInData(int block) {
    // A buffer of a device that is already closed (the timer closed it while buffers were still
    // queued, or a failed start was rolled back): the reset has handed it back, nothing is left
    // to undo, and its close notification settles the count.
    if (pendingCloses_ > 0 || !dev_.IsOpen() || block < 0 || block >= bufCount_) {
        Finish();
        host_.NotifyOwner(kMmWimData);
        return;
    }
    do {
        uint32_t r = dev_.Unprepare(block);
        if (r != 0) { ReportWaveError("waveInUnprepareHeader() failed", r); break; }
        if (State() != EngineState::Recording) {
            // A stop was asked for: retire the buffer; the last one home closes the device.
            if (queued_ <= 1) CloseRecord();
            else --queued_;
            break;
        }
        // Mono: the whole recording is both the left and the right channel.
        const uint32_t n = std::min(dev_.BytesRecorded(block), kBufSize);
        const uint8_t* data = blocks_.get() + size_t(block) * kBufSize;
        std::memcpy(left_.get(), data, n);
        std::memcpy(right_.get(), data, n);
        // Give the block back before anything else so the device never runs short.
        r = dev_.Prepare(block);
        if (r != 0) { ReportWaveError("waveInPrepareHeader() failed", r); break; }
        r = dev_.Add(block);
        if (r != 0) { ReportWaveError("waveInAddBuffer() failed", r); break; }
        ComputeLevels(n);
    } while (false);
    Finish();
    host_.NotifyOwner(kMmWimData);
}

void AudioCaptureCore::ComputeLevels(uint32_t bytesPerChannel) {
    m_nLeftLevel = PeakLevel(left_.get(), bytesPerChannel);
    m_nRightLevel = PeakLevel(right_.get(), bytesPerChannel);
}

void AudioCaptureCore::OnWaveClose() {
    if (pendingCloses_ > 0) --pendingCloses_;
    // The close of an older device while a newer recording runs: that recording goes on, and the
    // owner is not told "closed" while it does.
    if (dev_.IsOpen() || pendingCloses_ > 0) {
        Finish();
        return;
    }
    FinishClose();
    Finish();
    host_.NotifyOwner(kMmWimClose);
}

void AudioCaptureCore::FinishClose() {
    queued_ = 0;
    const EngineState state = State();
    if (state == EngineState::Recording || state == EngineState::Stopping) SetState(EngineState::Ready);
}

void AudioCaptureCore::OnCloseTimer() {
    host_.KillCloseTimer();
    // Only the recording that was told to stop is closed; a timer message left in the queue from
    // an earlier stop finds nothing to do.
    if (State() == EngineState::Stopping) CloseRecord();
    Finish();
}

void AudioCaptureCore::CloseRecord() {
    const EngineState state = State();
    if (!dev_.IsOpen() || (state != EngineState::Recording && state != EngineState::Stopping)) return;
    ForceClose();
}

void AudioCaptureCore::ForceClose() {
    host_.KillCloseTimer();
    uint32_t r = dev_.Reset();
    if (r != 0) ReportWaveError("waveInReset() failed", r);
    host_.SleepMs(kResetSettleMs);
    r = dev_.Close();
    if (r == 0) {
        ++pendingCloses_;
    } else {
        ReportWaveError("waveInClose() failed", r);
        // No close notification will come for this device: finish the close here so the engine
        // can record again and the owner still learns that it has closed.
        FinishClose();
        closedWithoutNotice_ = true;
    }
}

void AudioCaptureCore::Shutdown() {
    host_.KillCloseTimer();
    if (dev_.IsOpen()) ForceClose();
    closedWithoutNotice_ = false;  // the owner is going away with us
    // The window that would receive the close notification goes with us.
    pendingCloses_ = 0;
    queued_ = 0;
    SetState(EngineState::Unopened);
    FreeBuffers();
    Finish();
}
