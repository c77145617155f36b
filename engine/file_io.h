// File routines on integer handles. A handle, once open, holds an exclusive
// advisory lock, so a second open of the same file fails while it is held.
#pragma once

#include <cstdint>
#include <string>

namespace splicery {

inline constexpr int kNoHandle = -1;

enum class SeekOrigin { Begin, Current, End };

// Opens an existing file for reading; negative on failure or when the file is held.
int FileOpen(const std::string& path);
// Creates or empties a file for reading and writing; negative on failure or when
// the file is held. An existing file is emptied only once the hold is taken.
int FileCreate(const std::string& path);
// Returns the count read, fewer at the end of the file, -1 on failure.
int FileRead(int handle, void* buffer, int count);
// Returns the count written (fewer when the disk is full), -1 on failure.
int FileWrite(int handle, const void* buffer, int count);
// Returns the new offset, -1 on failure. Offsets past 2^31 are reported whole.
std::int64_t FileSeek(int handle, std::int64_t offset, SeekOrigin origin);
void FileClose(int handle);
// The handle's current offset.
std::int64_t FilePosition(int handle);

}  // namespace splicery
