#include "playlog/playout_path.h"

#include <algorithm>

#include "playlog/text.h"

namespace tq8 {

namespace {

constexpr bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// What no Windows name may hold (after its root): the system refuses such a name.
constexpr bool IsForbiddenInNames(char c) {
  return (c >= 0x01 && c <= 0x1F) || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?' ||
         c == ':';
}

// Windows' upper case of a code point in Latin-1 and Latin Extended-A; others stay.
char32_t WindowsUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x12F) return c & ~char32_t{1};  // pairs: even upper, odd lower
  if (c >= 0x132 && c <= 0x137) return c & ~char32_t{1};
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;  // pairs: odd upper, even lower
  if (c >= 0x14A && c <= 0x177) return c & ~char32_t{1};
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  return c;
}


// "\\server\share" of a path that starts with two separators (folded, UTF-8), and where the rest
// begins; false when server or share is missing, or the path is a device or long-path namespace
// ("\\?\", "\\.\"). utf8: the path is UTF-8 (a mapping), else Windows-1250 (a day log).
bool SplitUnc(std::string_view path, bool utf8, std::string& key, size_t& restStart) {
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  size_t at = 2;
  auto next = [&]() {
    const size_t start = at;
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    return path.substr(start, at - start);
  };
  const std::string_view server = next();
  if (at < path.size()) ++at;
  const std::string_view share = next();
  if (server.empty() || share.empty() || server == "?" || server == ".") return false;
  const auto text = [utf8](std::string_view name) { return utf8 ? std::string(name) : Cp1250ToUtf8(name); };
  key = "\\\\" + FoldedName(text(server)) + "\\" + FoldedName(text(share));
  restStart = at;
  return true;
}

}  // namespace

std::string FoldedName(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        len = 0;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // Only the letters that fold change; anything else, and every byte that is not UTF-8, is copied.
    const char32_t upper = len == 0 ? c : WindowsUpper(c);
    if (len == 0 || upper == c) {
      out.append(utf8.substr(i, len == 0 ? 1 : len));
    } else {
      AppendUtf8(out, upper);
    }
    i += len == 0 ? 1 : len;
  }
  return out;
}

bool IsWindowsDeviceName(std::string_view name) {
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const auto is = [name](std::string_view device) {
    return name.size() >= device.size() &&
           std::equal(device.begin(), device.end(), name.begin(), [](char d, char c) { return d == AsciiUpper(c); });
  };
  if (name.size() == 3) return is("CON") || is("PRN") || is("AUX") || is("NUL");
  if (name.size() == 6) return is("CONIN$");
  if (name.size() == 7) return is("CONOUT$");
  return name.size() == 4 && (is("COM") || is("LPT")) && name[3] >= '1' && name[3] <= '9';
}

bool IsVerbatimPath(std::string_view path) {
  return path.starts_with("\\\\?\\");
}

std::string RootKeyOf(std::string_view root) {
  if ((root.size() == 1 || (root.size() == 2 && root[1] == ':')) && IsAsciiLetter(root[0])) {
    return std::string(1, AsciiUpper(root[0]));
  }
  std::string key;
  size_t restStart = 0;
  if (!SplitUnc(root, true, key, restStart)) return {};
  std::string_view rest = root.substr(restStart);
  while (!rest.empty() && IsSeparator(rest.back())) rest.remove_suffix(1);
  return rest.empty() ? key : std::string();
}

PlayoutPath::Root SplitRoot(std::string_view path, std::string& rootKey, size_t& restStart) {
  rootKey.clear();
  restStart = 0;
  // "\\?\M:\x" is "M:\x"; "\\?\UNC\srv\share\x" is "\\srv\share\x".
  size_t from = 0;
  if (IsVerbatimPath(path)) {
    from = 4;
    const std::string_view rest = path.substr(from);
    if (rest.size() >= 4 && AsciiUpper(rest[0]) == 'U' && AsciiUpper(rest[1]) == 'N' && AsciiUpper(rest[2]) == 'C' &&
        rest[3] == '\\') {
      size_t uncRest = 0;
      if (!SplitUnc("\\\\" + std::string(rest.substr(4)), false, rootKey, uncRest)) {
        rootKey.clear();
        return PlayoutPath::Root::kNone;
      }
      restStart = from + 4 + uncRest - 2;
      return PlayoutPath::Root::kUnc;
    }
  }
  if (path.size() >= from + 2 && IsAsciiLetter(path[from]) && path[from + 1] == ':') {
    rootKey.assign(1, AsciiUpper(path[from]));
    restStart = from + 2;
    return PlayoutPath::Root::kDrive;
  }
  if (from == 0 && SplitUnc(path, false, rootKey, restStart)) return PlayoutPath::Root::kUnc;
  rootKey.clear();
  restStart = 0;
  return PlayoutPath::Root::kNone;
}

NamesVerdict AppendNames(std::string& out, size_t floor, std::string_view rest, bool devices) {
  size_t end = rest.size();
  while (end > 0 && IsSeparator(rest[end - 1])) --end;
  NamesVerdict verdict = NamesVerdict::kFile;
  for (size_t from = 0; from < end;) {
    size_t to = from;
    while (to < end && !IsSeparator(rest[to])) ++to;
    std::string_view name = rest.substr(from, to - from);
    const bool last = to == end;
    from = to + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      const size_t slash = out.rfind('/');
      if (slash != std::string::npos && slash >= floor) out.resize(slash);
      continue;
    }
    if (last) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
      if (name.empty()) continue;
      if (devices && IsWindowsDeviceName(name) && verdict == NamesVerdict::kFile) verdict = NamesVerdict::kDevice;
    } else if (name.ends_with('.') && !name.ends_with("..")) {
      name.remove_suffix(1);
    }
    if (std::any_of(name.begin(), name.end(), IsForbiddenInNames)) verdict = NamesVerdict::kForbidden;
    out += '/';
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      out += name;
    } else {
      out += Cp1250ToUtf8(name);
    }
  }
  return verdict;
}

PlayoutPath ParsePlayoutPath(std::string_view path) {
  PlayoutPath parsed;
  size_t restStart = 0;
  parsed.root = SplitRoot(path, parsed.rootKey, restStart);
  std::string names;
  const NamesVerdict verdict = AppendNames(names, 0, path.substr(restStart), !IsVerbatimPath(path));
  parsed.device = verdict == NamesVerdict::kDevice;
  parsed.forbidden = verdict == NamesVerdict::kForbidden;
  for (size_t at = 0; at < names.size();) {
    const size_t next = names.find('/', at + 1);
    parsed.names.push_back(names.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next == std::string::npos ? names.size() : next;
  }
  return parsed;
}

}  // namespace tq8
