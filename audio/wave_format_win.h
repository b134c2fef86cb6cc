#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "audio/audio_engine.h"


// The capture format as the wave-in service takes it; the engine and the device probe both open
// devices with exactly this format.
inline WAVEFORMATEX ToWaveFormat(const CaptureFormat& f) {
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = f.formatTag;
    wfx.nChannels = f.channels;
    wfx.nSamplesPerSec = f.samplesPerSec;
    wfx.nAvgBytesPerSec = f.avgBytesPerSec;
    wfx.nBlockAlign = f.blockAlign;
    wfx.wBitsPerSample = f.bitsPerSample;
    wfx.cbSize = 0;
    return wfx;
}
