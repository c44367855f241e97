#pragma once
// Test helpers of the add-on installer: file times.

#include <cstdint>
#include <string>

// Sets the last-write time of path to the given local time; true when it worked.
bool SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute,
                       int second);
// The DOS date-time of a local time, as FileAge gives it.
int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
