#pragma once
// Writes the player's record of casts (fishing/cast_log.h) to its file.
#include <string>

#include "fishing/cast_log.h"

// Appends one line for `rec`, stamped with the local time, to the file at `path`; a new (or
// empty) file gets the header line first. Lines already in the file are never rewritten. Safe
// to call from several threads at once: a stopped run's worker may still be writing its last
// line while the next run writes its first. False when the line could not be written whole
// (read-only folder or file, disk full, ...).
bool AppendCastRecord(const std::wstring& path, const CastRecord& rec);
