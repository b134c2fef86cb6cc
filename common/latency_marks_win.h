#pragma once
// Timing marks for the fishing benchmark's latency breakdown (splash -> block returned ->
// levels published -> bite seen -> click sent). Off unless the environment variable
// FENWATER_LATENCY_LOG names a file when the program starts; then every mark is appended to it
// as one line "tick=<GetTickCount> mark=<name> <fields>". When off, a mark costs one load of a
// flag, so the marks can stay in the release program.
#include <cstdint>

namespace latency_marks {

constexpr wchar_t kEnvironmentVariable[] = L"FENWATER_LATENCY_LOG";

bool Enabled();
// fmt: printf-style fields ("level=%d"); the tick is taken at the call.
void Mark(const char* name, const char* fmt = "", ...);

}  // namespace latency_marks
