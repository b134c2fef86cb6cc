#pragma once
// Test and benchmark helpers for the recording engine under Wine: a tone played through waveOut
// on the default playback device (the private PulseAudio's null sink, whose monitor is the default
// recording source, so what is played here is what the engine hears), and a message pump.
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <functional>
#include <vector>

class AudioTonePlayer {
public:
    AudioTonePlayer() {
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = WAVE_FORMAT_PCM;
        wfx.nChannels = 1;
        wfx.nSamplesPerSec = 22050;
        wfx.nAvgBytesPerSec = 44100;
        wfx.nBlockAlign = 2;
        wfx.wBitsPerSample = 16;
        ok_ = waveOutOpen(&out_, WAVE_MAPPER, &wfx, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    }
    ~AudioTonePlayer() {
        if (!ok_) return;
        Silence();
        waveOutClose(out_);
    }
    AudioTonePlayer(const AudioTonePlayer&) = delete;
    AudioTonePlayer& operator=(const AudioTonePlayer&) = delete;

    bool ok() const { return ok_; }

    // A sine of 1102.5 Hz (20 samples a cycle, so its peak sample is exactly `amplitude`).
    bool Play(int amplitude, int ms) {
        if (!ok_) return false;
        Silence();
        const size_t n = size_t(22050) * size_t(ms) / 1000;
        samples_.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            samples_[i] = int16_t(std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * double(i % 20) / 20.0)));
        hdr_ = WAVEHDR{};
        hdr_.lpData = reinterpret_cast<LPSTR>(samples_.data());
        hdr_.dwBufferLength = DWORD(n * sizeof(int16_t));
        if (waveOutPrepareHeader(out_, &hdr_, sizeof(hdr_)) != MMSYSERR_NOERROR) return false;
        prepared_ = true;
        return waveOutWrite(out_, &hdr_, sizeof(hdr_)) == MMSYSERR_NOERROR;
    }
    void Silence() {
        if (!ok_) return;
        waveOutReset(out_);
        if (prepared_) waveOutUnprepareHeader(out_, &hdr_, sizeof(hdr_));
        prepared_ = false;
    }

private:
    HWAVEOUT out_ = nullptr;
    bool ok_ = false;
    bool prepared_ = false;
    WAVEHDR hdr_{};
    std::vector<int16_t> samples_;
};

// Dispatches this thread's messages until `done` holds or `ms` have passed; returns `done()`.
inline bool AudioPumpUntil(DWORD ms, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (done()) return true;
        if (GetTickCount() - start >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

inline double AudioNowMs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}
