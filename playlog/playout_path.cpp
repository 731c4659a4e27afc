#include "playlog/playout_path.h"

#include "playlog/text.h"

namespace tq8 {

namespace {

constexpr bool IsSeparator(char c) {
  return c == '\\' || c == '/';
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

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The names of rest (UTF-8) by the rules in PlayoutPath::names.
std::vector<std::string> NormalizedNames(std::string_view rest) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !IsSeparator(rest[i])) continue;
    if (i > from) parts.push_back(rest.substr(from, i - from));
    from = i + 1;
  }
  std::vector<std::string> names;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string_view name = parts[k];
    if (name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (k + 1 == parts.size()) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
      if (name.empty()) continue;
    } else if (name.ends_with('.') && !name.ends_with("..")) {
      name.remove_suffix(1);
    }
    names.emplace_back(name);
  }
  return names;
}

// "\\server\share" of a UTF-8 path that starts with two separators, and the rest after it; false
// when server or share is missing, or the path is a device or long-path namespace ("\\?\", "\\.\").
bool SplitUnc(std::string_view path, std::string& key, std::string_view& rest) {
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
  key = "\\\\" + FoldedName(server) + "\\" + FoldedName(share);
  rest = path.substr(at);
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
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper;
  for (const char c : name) upper += AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

std::string RootKeyOf(std::string_view root) {
  if ((root.size() == 1 || (root.size() == 2 && root[1] == ':')) && IsAsciiLetter(root[0])) {
    return std::string(1, AsciiUpper(root[0]));
  }
  std::string key;
  std::string_view rest;
  if (!SplitUnc(root, key, rest)) return {};
  while (!rest.empty() && IsSeparator(rest.back())) rest.remove_suffix(1);
  return rest.empty() ? key : std::string();
}

PlayoutPath ParsePlayoutPath(std::string_view path) {
  PlayoutPath parsed;
  const std::string utf8 = Cp1250ToUtf8(path);
  std::string_view rest = utf8;
  if (utf8.size() >= 2 && IsAsciiLetter(utf8[0]) && utf8[1] == ':') {
    parsed.root = PlayoutPath::Root::kDrive;
    parsed.rootKey = std::string(1, AsciiUpper(utf8[0]));
    rest.remove_prefix(2);
  } else if (SplitUnc(utf8, parsed.rootKey, rest)) {
    parsed.root = PlayoutPath::Root::kUnc;
  } else {
    parsed.rootKey.clear();
  }
  parsed.names = NormalizedNames(rest);
  parsed.device = !parsed.names.empty() && IsWindowsDeviceName(parsed.names.back());
  return parsed;
}

}  // namespace tq8
