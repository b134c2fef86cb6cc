// Recording engine benchmark under Wine: how often the levels are refreshed, and how long a tone
// takes from its start on the playback device to the first level above half its amplitude, for
// both recording paths: the wave-in engine on the probed device, and the Core Audio endpoint
// engine on the null sink's monitor as a recording endpoint.
// Needs the private PulseAudio of scripts/services.sh (its null sink's monitor is the default
// recording source, so the engine hears what is played).
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/audio_engine_win.h"
#include "audio/device_choice_win.h"
#include "audio/endpoint_engine_win.h"
#include "tests/win/audio_tone_win.h"

namespace {

constexpr int kTone = 20000;
constexpr int kTones = 40;
constexpr DWORD kRateWindowMs = 6000;

struct Probe {
    CAudioPlayRec* engine = nullptr;
    std::vector<double> blockTimes;  // when each block's levels were published
    double firstLoud = -1;           // first publication above half the tone
    bool watching = false;
};
Probe g;

void OnNotify(UINT msg, void*) {
    if (msg != MM_WIM_DATA) return;
    const double t = AudioNowMs();
    g.blockTimes.push_back(t);
    if (g.watching && g.firstLoud < 0 && g.engine->m_nLeftLevel > kTone / 2) g.firstLoud = t;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int BenchEndpoint(HWND host);

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FwAudioBenchHost";
    RegisterClassExW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"audio bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 100, host,
                                 HMENU(INT_PTR(1035)), wc.hInstance, nullptr);
    FillRecordingDeviceList(combo);
    const int sel = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));

    CAudioPlayRec engine;
    g.engine = &engine;
    if (!engine.CreateAudioWnd(UINT(sel), host, nullptr, &OnNotify, nullptr)) return 1;
    AudioTonePlayer tone;
    if (!tone.ok()) { std::printf("no playback device\n"); return 1; }
    const double start = AudioNowMs();
    std::printf("== wave-in path\n");
    if (!engine.StartRecord()) return 1;
    if (!AudioPumpUntil(5000, [] { return g.blockTimes.size() >= 3; })) {
        std::printf("no blocks come back from device %d\n", sel);
        return 1;
    }
    std::printf("recording from device %d: first block %.0f ms after StartRecord\n", sel, g.blockTimes[0] - start);

    // Refresh rate over a steady stretch.
    g.blockTimes.clear();
    AudioPumpUntil(kRateWindowMs, [] { return false; });
    const std::vector<double> t = g.blockTimes;
    std::vector<double> gaps;
    for (size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
    const double rate = t.size() > 1 ? double(t.size() - 1) * 1000.0 / (t.back() - t.front()) : 0;
    std::printf("level refresh: %.2f per second over %zu blocks (target about 10.8); gap p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                rate, t.size(), gaps.empty() ? 0 : Percentile(gaps, 0.5), gaps.empty() ? 0 : Percentile(gaps, 0.95),
                gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()));

    // Tone start to the first level above half the amplitude.
    std::srand(12345);
    std::vector<double> lat;
    int missed = 0;
    for (int k = 0; k < kTones; ++k) {
        AudioPumpUntil(3000, [&] { return engine.m_nLeftLevel < 100; });
        AudioPumpUntil(DWORD(std::rand() % 93), [] { return false; });  // land anywhere in a block
        g.firstLoud = -1;
        g.watching = true;
        const double t0 = AudioNowMs();
        tone.Play(kTone, 400);
        const bool heard = AudioPumpUntil(2000, [] { return g.firstLoud >= 0; });
        g.watching = false;
        if (heard) lat.push_back(g.firstLoud - t0); else ++missed;
        tone.Silence();
    }
    if (!lat.empty()) {
        std::printf("tone start to level > %d: p50 %.0f ms, p95 %.0f ms, min %.0f ms, max %.0f ms over %zu tones (%d missed)\n",
                    kTone / 2, Percentile(lat, 0.5), Percentile(lat, 0.95), *std::min_element(lat.begin(), lat.end()),
                    *std::max_element(lat.begin(), lat.end()), lat.size(), missed);
    } else {
        std::printf("no tone was heard (%d missed)\n", missed);
    }

    const double s0 = AudioNowMs();
    engine.Stop();
    const int closedBefore = engine.GetState();
    AudioPumpUntil(3000, [&] { return engine.GetState() == 1; });
    std::printf("stop to close: %.0f ms (state before %d, after %d)\n", AudioNowMs() - s0, closedBefore,
                engine.GetState());
    const int r = BenchEndpoint(host);
    DestroyWindow(host);
    return r;
}

// The endpoint path publishes from its own thread; the levels are watched here every millisecond
// or two, which is also how often the fishing worker could notice them at best.
int BenchEndpoint(HWND host) {
    std::printf("== endpoint path\n");
    AudioDeviceEntry monitor;
    for (const auto& e : ListEndpointEntries())
        if (e.kind == AudioDeviceEntry::Kind::Capture && e.name.find("Monitor") != std::string::npos) monitor = e;
    if (monitor.endpointId.empty()) {
        std::printf("no monitor among the recording endpoints\n");
        return 1;
    }
    CEndpointRecorder rec;
    if (!rec.Create(host, nullptr, nullptr)) return 1;
    rec.SetEndpoint(monitor.endpointId, false);
    AudioTonePlayer tone;
    if (!tone.ok()) return 1;
    const double start = AudioNowMs();
    rec.Open();
    if (!AudioPumpUntil(5000, [&] { return rec.Publications() >= 1; })) {
        std::printf("the endpoint publishes nothing\n");
        return 1;
    }
    std::printf("recording from %s: first publication %.0f ms after StartRecord\n", monitor.name.c_str(),
                AudioNowMs() - start);

    // Refresh: publications per second, and the gaps between changes of the published level seen
    // while a steady tone plays (a level that is republished unchanged is not a refresh a reader
    // can tell apart, so both are given).
    const int32_t p0 = rec.Publications();
    const double r0 = AudioNowMs();
    // Gaps between publications as seen from here (this loop wakes every 1 to 2 ms).
    std::vector<double> seen;
    int32_t last = p0;
    AudioPumpUntil(kRateWindowMs / 2, [&] {
        const int32_t n = rec.Publications();
        if (n != last) { seen.push_back(AudioNowMs()); last = n; }
        return false;
    });
    const double pubRate = double(rec.Publications() - p0) * 1000.0 / (AudioNowMs() - r0);
    std::vector<double> pgaps;
    for (size_t i = 1; i < seen.size(); ++i) pgaps.push_back(seen[i] - seen[i - 1]);
    std::printf("level refresh: %.1f publications per second (target >= 50: at least every 20 ms); gap seen p50 %.1f ms, "
                "p95 %.1f ms, max %.1f ms\n",
                pubRate, pgaps.empty() ? 0 : Percentile(pgaps, 0.5), pgaps.empty() ? 0 : Percentile(pgaps, 0.95),
                pgaps.empty() ? 0 : *std::max_element(pgaps.begin(), pgaps.end()));

    std::srand(12345);
    std::vector<double> lat;
    int missed = 0;
    for (int k = 0; k < kTones; ++k) {
        AudioPumpUntil(3000, [&] { return rec.LeftLevel() < 100; });
        AudioPumpUntil(DWORD(std::rand() % 93), [] { return false; });
        const double t0 = AudioNowMs();
        tone.Play(kTone, 400);
        double heard = -1;
        AudioPumpUntil(2000, [&] {
            if (rec.LeftLevel() > kTone / 2) heard = AudioNowMs();
            return heard >= 0;
        });
        if (heard >= 0) lat.push_back(heard - t0); else ++missed;
        tone.Silence();
    }
    if (!lat.empty()) {
        std::printf("tone start to level > %d: p50 %.0f ms, p95 %.0f ms, min %.0f ms, max %.0f ms over %zu tones (%d missed)\n",
                    kTone / 2, Percentile(lat, 0.5), Percentile(lat, 0.95), *std::min_element(lat.begin(), lat.end()),
                    *std::max_element(lat.begin(), lat.end()), lat.size(), missed);
    } else {
        std::printf("no tone was heard (%d missed)\n", missed);
    }
    // How long the level takes to go once the sound stops (the window is ~93 ms).
    tone.Play(kTone, 400);
    AudioPumpUntil(2000, [&] { return rec.LeftLevel() > kTone / 2; });
    tone.Silence();
    const double q0 = AudioNowMs();
    AudioPumpUntil(2000, [&] { return rec.LeftLevel() < 100; });
    std::printf("tone stopped to level < 100: %.0f ms\n", AudioNowMs() - q0);

    const double s0 = AudioNowMs();
    rec.Stop();
    AudioPumpUntil(3000, [&] { return rec.GetState() == EngineState::Ready; });
    std::printf("stop to close: %.0f ms\n", AudioNowMs() - s0);
    return 0;
}
