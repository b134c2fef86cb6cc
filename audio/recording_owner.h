#pragma once
// The one owner of the recording: who holds it (a run, "试听", "自动门限", or several at once),
// what state it is in, and why it ended. The panel's handlers ask it instead of keeping flags of
// their own, and both recording engines report to it through the same events. Portable and
// single-threaded: everything here runs on the user-interface thread.
#include <cstdint>
#include <string>

#include "common/panel_texts.h"

// Who holds the recording; a set of these bits.
enum RecordingHolder : unsigned {
    kHolderRun = 1u,      // "开始钓鱼" until the run ends
    kHolderListen = 2u,   // "试听" ticked
    kHolderMeasure = 4u,  // "自动门限" listening to the background
};

enum class RecordingState {
    Idle,       // nothing open; the engine is ready
    Opening,    // an open was asked for; its result has not come yet
    Recording,  // the device delivers levels
    Closing,    // a close was asked for; the engine has not reported it yet
};

// Why the last recording ended.
enum class RecordingEnd {
    None,            // none has ended yet
    PlayerStopped,   // "结束钓鱼", "试听" unticked, the panel closing
    RunEnded,        // the run ended by itself (timed stop, screen change, window moved, ...)
    OpenFailed,      // the device could not be opened
    DeviceLost,      // the device went away while recording
};

// What an engine tells its owner, whichever engine it is.
enum class RecordingEvent {
    Opened,      // the device records
    OpenFailed,  // the device could not be opened (detail: the engine's own words and code)
    Data,        // new levels have been published
    Closed,      // the device has closed (asked for, or on its own: then it counts as lost)
    Lost,        // the device went away and is closed already (detail: the engine's words)
    Failed,      // a step of the recording failed and the device is still open: it cannot be
                 // counted on any more and must be closed (detail: the engine's words)
    Warning,     // a step went wrong but the recording (or its close) goes on (detail: words)
};

// The engine as the owner drives it. Open's result comes back as an event, possibly before Open
// returns (the wave-in engine opens on the spot, the endpoint engine on a thread of its own).
class IRecordingDevice {
public:
    virtual ~IRecordingDevice() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;  // Closed follows
};

// What the owner tells the holders' side (the panel, the run control).
struct RecordingEnding {
    unsigned held = 0;      // every holder the recording had since it was opened
    unsigned dropped = 0;   // holders it still had when it failed (0 for a close asked for)
    RecordingEnd why = RecordingEnd::None;
    std::string detail;     // the engine's words for a failure (UTF-8)
};
class IRecordingWatcher {
public:
    virtual ~IRecordingWatcher() = default;
    // The device is about to be opened for `holders` (now, or after the close it waited for).
    virtual void RecordingOpens(unsigned holders) = 0;
    // A recording has ended: asked for (once the close has come) or by a failure (at once).
    virtual void RecordingEnded(const RecordingEnding& e) = 0;
    // The engine's words about a step that went wrong without ending anything (a start that
    // succeeded with warnings, a close that had to be forced). Said in the status line, never
    // in a box: the run goes on and the hot key must keep working.
    virtual void RecordingWarning(const std::string& detail) = 0;
};

class RecordingOwner {
public:
    RecordingOwner(IRecordingDevice& device, IRecordingWatcher& watcher) : dev_(device), w_(watcher) {}

    enum class Join {
        Opening,     // the device is being opened for this holder
        Joined,      // already recording (or opening for another holder): shared
        AfterClose,  // the last recording is still closing: opened once that close has come
    };
    // `h` takes hold of the recording.
    Join Acquire(RecordingHolder h);
    // `h` lets go; the last holder's release closes the device, for reason `why`. True when a
    // close is now on its way because of this release (the holder's side then waits for it);
    // false when no close of the holder's recording will come, also for a holder that was still
    // waiting for an older recording's close (its side settles at once).
    bool Release(RecordingHolder h, RecordingEnd why = RecordingEnd::PlayerStopped);

    void OnEvent(RecordingEvent e, const std::string& detail = std::string());
    // Whether new levels belong to a recording someone holds (asked at each block of levels).
    bool DeliversLevels() const { return state_ == RecordingState::Recording && holders_ != 0; }

    RecordingState State() const { return state_; }
    unsigned Holders() const { return holders_; }
    bool Holds(RecordingHolder h) const { return (holders_ & h) != 0; }
    // The engine may switch devices only while nothing is open.
    bool Busy() const { return state_ != RecordingState::Idle; }
    RecordingEnd LastEnd() const { return lastEnd_; }

private:
    void Open();
    void Fail(RecordingEnd why, const std::string& detail);

    IRecordingDevice& dev_;
    IRecordingWatcher& w_;
    RecordingState state_ = RecordingState::Idle;
    unsigned holders_ = 0;
    unsigned held_ = 0;  // every holder since the open
    RecordingEnd closeWhy_ = RecordingEnd::PlayerStopped;
    RecordingEnd lastEnd_ = RecordingEnd::None;
};

// The status line's text for an engine's warning about `device`, in `lang`.
std::wstring RecordingWarningText(const std::wstring& device, const std::string& detail, Language lang);

// The message of a recording that failed (OpenFailed or DeviceLost), in `lang`: what happened to
// which device, whether a run stopped, what to do, and the engine's own words after it.
std::wstring RecordingFailureMessage(RecordingEnd why, const std::wstring& device, bool runStopped,
                                     const std::string& detail, Language lang);
