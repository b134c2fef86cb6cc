#pragma once
// A fake wave-in device and a fake engine window for the recording engine's logic: every call
// is logged, any operation can be made to fail, and the device's blocks are filled and handed
// back by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_engine.h"

struct FakeHeader {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    bool prepared = false;
    bool queued = false;
    uint32_t recorded = 0;
};

// Records every call; an error code can be set per operation, optionally for one block only.
class FakeWaveIn : public IWaveInDevice {
public:
    uint32_t numIn = 2;
    bool open = false;
    uint32_t openedId = 0;
    int opens = 0;
    CaptureFormat openedFormat;
    std::vector<FakeHeader> headers;
    std::vector<int> deviceQueue;  // blocks in the order the device fills them
    std::vector<std::string> log;
    std::map<std::string, uint32_t> fail;  // "Open", "Start", "Reset", "Close", "Prepare", ...
    int failBlock = -1;                    // block the per-block failures apply to (-1: all)
    std::function<void(int)> onAdd;

    uint32_t Fails(const std::string& op, int block = -1) {
        auto it = fail.find(op);
        if (it == fail.end()) return 0;
        if (block >= 0 && failBlock >= 0 && block != failBlock) return 0;
        return it->second;
    }
    uint32_t NumInputDevices() override { return numIn; }
    uint32_t Open(uint32_t id, const CaptureFormat& f) override {
        log.push_back("Open");
        if (uint32_t r = Fails("Open")) return r;
        open = true; openedId = id; openedFormat = f; ++opens;
        return 0;
    }
    bool IsOpen() const override { return open; }
    // Like the service: a closed handle is invalid, a header still on the device cannot be undone.
    static constexpr uint32_t kInvalidHandle = 5, kStillPlaying = 33;
    uint32_t Start() override { log.push_back("Start"); return open ? Fails("Start") : kInvalidHandle; }
    uint32_t Reset() override {
        log.push_back("Reset");
        if (!open) return kInvalidHandle;
        if (uint32_t r = Fails("Reset")) return r;
        for (int b : deviceQueue) { headers[b].queued = false; returnedByReset.push_back(b); }
        deviceQueue.clear();
        return 0;
    }
    uint32_t Close() override {
        log.push_back("Close");
        open = false;
        return Fails("Close");
    }
    void AllocHeaders(uint16_t n) override { log.push_back("AllocHeaders"); headers.assign(n, FakeHeader{}); }
    void FreeHeaders() override {
        if (!headers.empty()) log.push_back("FreeHeaders");
        EXPECT_FALSE(open && !deviceQueue.empty()) << "blocks released while the device holds them";
        headers.clear();
    }
    void InitHeader(int i, uint8_t* d, uint32_t len) override { headers[i] = FakeHeader{d, len}; }
    uint32_t Prepare(int i) override {
        if (!open) return kInvalidHandle;
        if (uint32_t r = Fails("Prepare", i)) return r;
        headers[i].prepared = true;
        return 0;
    }
    uint32_t Unprepare(int i) override {
        if (!open) return kInvalidHandle;
        if (headers[i].queued) return kStillPlaying;
        if (uint32_t r = Fails("Unprepare", i)) return r;
        headers[i].prepared = false;
        return 0;
    }
    uint32_t Add(int i) override {
        if (!open) return kInvalidHandle;
        if (uint32_t r = Fails("Add", i)) return r;
        if (onAdd) onAdd(i);
        headers[i].queued = true;
        headers[i].recorded = 0;
        deviceQueue.push_back(i);
        return 0;
    }
    uint32_t BytesRecorded(int i) const override { return headers[i].recorded; }
    std::string ErrorText(uint32_t code) override { return "text" + std::to_string(code); }

    // The device fills its oldest queued block with `samples` and hands it back.
    int Fill(const std::vector<int16_t>& samples) {
        EXPECT_FALSE(deviceQueue.empty());
        const int b = deviceQueue.front();
        deviceQueue.erase(deviceQueue.begin());
        FakeHeader& h = headers[b];
        h.queued = false;
        h.recorded = uint32_t(samples.size() * 2);
        for (size_t k = 0; k < samples.size(); ++k) {
            h.data[2 * k] = uint8_t(uint16_t(samples[k]) & 0xFF);
            h.data[2 * k + 1] = uint8_t(uint16_t(samples[k]) >> 8);
        }
        return b;
    }
    std::vector<int> returnedByReset;
};

class FakeHost : public IEngineHost {
public:
    bool timerRunning = false;
    int timerStarts = 0;
    std::vector<uint32_t> sleeps;
    std::vector<std::string> messages;
    std::vector<uint32_t> notices;
    std::function<void(const std::string&)> onMessage;

    void StartCloseTimer(uint32_t ms) override { EXPECT_EQ(1000u, ms); timerRunning = true; ++timerStarts; }
    void KillCloseTimer() override { timerRunning = false; }
    void SleepMs(uint32_t ms) override { sleeps.push_back(ms); }
    void ShowMessage(const std::string& t) override {
        messages.push_back(t);
        if (onMessage) onMessage(t);
    }
    std::function<void(uint32_t)> onNotice;  // the owner's side of a notification
    void NotifyOwner(uint32_t m) override {
        notices.push_back(m);
        if (onNotice) onNotice(m);
    }
    int Count(uint32_t m) const { int n = 0; for (auto x : notices) n += x == m; return n; }
};

