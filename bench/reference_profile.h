// What the reference programs share: the system's own private-profile functions, called as a plain
// program calls them (every read and write goes to the file), and a wall clock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "playlog/calendar.h"
#include "playlog/ini_file.h"

namespace tq8::reference {

// A text read: at most 2047 characters, the default when the file, section or key is missing.
inline std::string ReadText(const std::string& file, const char* section, const std::string& key,
                            const std::string& def) {
  char value[2048];
  const DWORD n =
      GetPrivateProfileStringA(section, key.c_str(), def.c_str(), value, sizeof value, file.c_str());
  return std::string(value, n);
}

// An integer read: the value text converted by the profile functions' integer rule.
inline int32_t ReadInt(const std::string& file, const char* section, const std::string& key, int32_t def) {
  return ParseProfileInteger(ReadText(file, section, key, "")).value_or(def);
}

inline void WriteText(const std::string& file, const char* section, const std::string& key,
                      const std::string& value) {
  if (!WritePrivateProfileStringA(section, key.c_str(), value.c_str(), file.c_str())) {
    std::fprintf(stderr, "reference: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

inline bool IsFile(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsDirectory(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// YYYY-MM-DD.
inline std::optional<Date> ParseDate(const char* text) {
  Date d;
  if (std::sscanf(text, "%d-%d-%d", &d.year, &d.month, &d.day) != 3 || !d.IsValid()) return std::nullopt;
  return d;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "reference: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

inline double Milliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace tq8::reference
