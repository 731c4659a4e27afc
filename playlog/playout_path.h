// How a playout path (a Windows path from a day log) names a file, as Windows resolves it: its root
// (a drive letter or a UNC server and share) and the names after it, normalized by Windows' rules.
// The POSIX file system looks the names up under the folder mapped to the root; the rules are
// portable so both builds test them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq8 {

struct PlayoutPath {
  enum class Root { kNone, kDrive, kUnc };
  Root root = Root::kNone;
  // The root as mappings are keyed: "M" for M:, "\\SERVER\SHARE" for a UNC root (folded, UTF-8).
  std::string rootKey;
  // The names after the root, UTF-8, in order: "\" and "/" separate them; empty names and "." are
  // dropped, ".." removes the name before it and stops at the root; a name ending in one period
  // loses it, the last name loses all its trailing periods and blanks.
  std::vector<std::string> names;
  bool device = false;     // the last name is a Windows device (CON, NUL, COM1, ...): no file
  bool forbidden = false;  // a name holds a character Windows forbids in names: no file
};

// Splits a Windows-1250 playout path. A path without a drive letter or a UNC root has Root::kNone.
// "\\?\" before a drive ("\\?\M:\x") or before "UNC\" ("\\?\UNC\srv\share\x") is dropped as
// the system drops it, and the names after such a path's root are never devices.
PlayoutPath ParsePlayoutPath(std::string_view path);

// The root of a Windows-1250 path (kind and key as in PlayoutPath) and where the names after it
// begin; ParsePlayoutPath in two steps, for a caller that builds the native path itself.
PlayoutPath::Root SplitRoot(std::string_view path, std::string& rootKey, size_t& restStart);
// Appends "/" and each name of rest (the part after the root) to out, by the rules of
// PlayoutPath::names, in UTF-8; a ".." never removes anything of out's first floor bytes. Tells
// whether the names can name a file: not when one holds a character Windows forbids in names
// ("<>|*?:, 0x01-0x1F), nor when the last is a device name (devices: false for a path after "\\?\").
enum class NamesVerdict { kFile, kDevice, kForbidden };
NamesVerdict AppendNames(std::string& out, size_t floor, std::string_view rest, bool devices = true);
// Whether a path begins with "\\?\", whose names the system takes without looking for devices.
bool IsVerbatimPath(std::string_view path);

// The root key of a mapping's root text ("M", "m:", "\\server\share" or "//server/share", UTF-8);
// empty when it is neither a drive letter nor a UNC root.
std::string RootKeyOf(std::string_view root);

// A UTF-8 name with its letters in upper case as Windows compares names: ASCII, and the Latin
// letters of the code pages Windows uses in Central and Western Europe (Czech letters included).
// Bytes that are not UTF-8 stay as they are.
std::string FoldedName(std::string_view utf8);

// The names the system's file functions take for devices, in any case, with any extension (after
// "." or ":") and trailing blanks: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$.
// COM0, LPT0, CLOCK$ and CONFIG$ are files.
bool IsWindowsDeviceName(std::string_view name);

}  // namespace tq8
