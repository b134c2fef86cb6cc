#pragma once
// Writes the player's record of casts (fishing/cast_log.h) to its file, keeping in memory, in
// order, the lines that cannot be written yet.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "fishing/cast_log.h"

// The record of one panel: one per process, shared by the runs' workers and the panel. Every
// call may come from any thread; the lines of two runs (a stopped run's worker may still write
// its last line while the next run writes its first) never interleave.
class CastLogBook {
public:
    explicit CastLogBook(std::wstring path) : path_(std::move(path)) {}
    CastLogBook(const CastLogBook&) = delete;
    CastLogBook& operator=(const CastLogBook&) = delete;

    const std::wstring& Path() const { return path_; }

    // Stamps the line of `rec` with the local time now (when its cast ended), and writes it after
    // every line still waiting; what cannot be written waits (PendingCastLines). A new (or empty)
    // file gets the header line first; lines already in the file are never rewritten.
    PendingCastLines::Outcome Record(const CastRecord& rec);
    // Writes what waits: at the end of a run and when the panel closes.
    PendingCastLines::Outcome Flush();

    // Lines waiting now, and lines not kept because too many waited; readable from any thread
    // without waiting for a writer.
    std::size_t Waiting() const { return waiting_.load(std::memory_order_relaxed); }
    std::size_t Lost() const { return lost_.load(std::memory_order_relaxed); }

private:
    void Publish();

    const std::wstring path_;
    std::mutex lock_;  // one writer of the file and of the waiting lines at a time
    PendingCastLines pending_;
    std::atomic<std::size_t> waiting_{0};
    std::atomic<std::size_t> lost_{0};
};
