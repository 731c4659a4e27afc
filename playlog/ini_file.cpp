#include "playlog/ini_file.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "playlog/file_error.h"
#include "playlog/ini_document.h"
#include "playlog/ini_rules.h"
#include "playlog/text.h"

namespace tq8 {

namespace {

using ini::Cut;
using ini::kMaxValueLength;
using ini::ReadableValue;
using ini::Trim;
using ini::UpToNul;

// The document of what a read gave: the bytes of a file read whole; an empty one otherwise, which
// writes may not replace when the file is there and cannot be read.
std::unique_ptr<IniDocument> DocumentOf(FileSystem::ReadResult read) {
  const bool ok = read.status == FileSystem::ReadStatus::kOk;
  return std::make_unique<IniDocument>(ok ? std::move(read.bytes) : std::string(),
                                       read.status != FileSystem::ReadStatus::kUnreadable);
}

}  // namespace

IniFile::IniFile(const FileSystem& fs, std::string path) : fs_(&fs), path_(std::move(path)) {}
IniFile::IniFile(const FileSystem& fs, std::string path, FileSystem::ReadResult content)
    : fs_(&fs), path_(std::move(path)), doc_(DocumentOf(std::move(content))) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniDocument& IniFile::Doc() {
  if (!doc_) doc_ = DocumentOf(fs_->Read(path_));
  return *doc_;
}

bool IniFile::HasSection(std::string_view section) {
  return Doc().HasSection(section);
}

bool IniFile::Empty() {
  return Doc().empty();
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) {
  if (const auto value = FindValue(section, key)) return std::string(*value);
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
  if (std::optional<std::string> value = ReadValue(section, key)) return std::move(*value);
  return ProfileDefault(def);
}

std::string ProfileStoredValue(std::string_view written) {
  return std::string(UpToNul(Trim(written)));
}

void ToProfileStoredValue(std::string& text) {
  const std::string_view kept = UpToNul(Trim(text));
  const size_t from = static_cast<size_t>(kept.data() - text.data());
  text.erase(from + kept.size());
  text.erase(0, from);
}

std::string ProfileReadBack(std::string_view written) {
  return Cut(ReadableValue(written));
}

std::optional<std::string_view> IniFile::FindValue(std::string_view section, std::string_view key) {
  IniDocument& doc = Doc();
  if (!doc.utf8()) {
    const auto value = doc.Find(section, key);
    if (!value) return std::nullopt;
    return value->substr(0, std::min(value->size(), kMaxValueLength));
  }
  const auto value = doc.Find(Cp1250ToUtf8(section), Cp1250ToUtf8(key));
  if (!value) return std::nullopt;
  // Cut after the conversion: the limit counts the characters a reader gets.
  // Each value converted once until the document changes, so that a reader looking one key up at
  // every play does not grow with its plays.
  const auto [at, added] = convertedAt_.try_emplace(value->data(), value->size(), converted_.size());
  if (!added && at->second.first == value->size()) return converted_[at->second.second];
  at->second = {value->size(), converted_.size()};
  converted_.push_back(Cut(Utf8ToCp1250(*value)));
  return converted_.back();
}

std::string ProfileDefault(std::string_view def) {
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return std::string(def.substr(0, std::min(def.size(), kMaxValueLength)));
}

std::vector<int32_t> IniFile::RecordNumbers(std::string_view section, int32_t last) {
  IniDocument& doc = Doc();
  return doc.utf8() ? doc.RecordNumbers(Cp1250ToUtf8(section), last) : doc.RecordNumbers(section, last);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) {
  return ParseProfileInteger(ReadString(section, key, "")).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

DateTime IniFile::ReadDateTime(std::string_view section, std::string_view key, const DateTime& def,
                               const RegionalSettings& rs) {
  const std::string text = ReadString(section, key, "");
  if (text.empty()) return def;
  return ParseDateTime(text, rs).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniDocument& doc = Doc();
  // A file that is there but cannot be read must not be replaced by one holding this value alone.
  if (!doc.writable()) throw FileError(path_, FileProblem::kUnreadable);
  convertedAt_.clear();  // the document's bytes may move: views given before stay good
  if (doc.utf8())
    doc.Set(Cp1250ToUtf8(section), Cp1250ToUtf8(key), Cp1250ToUtf8(value));
  else
    doc.Set(section, key, value);
  if (deferred_) {
    dirty_ = true;
    return;
  }
  dirty_ = true;
  try {
    Flush();
  } catch (...) {
    // The file keeps its old content; so must what the next read sees.
    Reload();
    throw;
  }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::SetDeferredWrites(bool deferred) {
  if (!deferred && dirty_) Flush();
  deferred_ = deferred;
}

bool IniFile::HasUnflushedWrites() const {
  return dirty_;
}

void IniFile::Flush() {
  if (!dirty_ || !doc_) return;
  const std::string bytes = doc_->Serialise();
  if (bytes.size() > FileSystem::kMaxFileSize) throw FileError(path_, FileProblem::kTooLarge);
  fs_->Replace(path_, bytes);
  dirty_ = false;
}

bool IniFile::FlushIf(const std::function<bool()>& unchanged) {
  if (!dirty_ || !doc_) return true;
  const std::string bytes = doc_->Serialise();
  if (bytes.size() > FileSystem::kMaxFileSize) throw FileError(path_, FileProblem::kTooLarge);
  if (!fs_->ReplaceIf(path_, bytes, unchanged)) return false;
  dirty_ = false;
  return true;
}

void IniFile::Reload() {
  doc_.reset();
  converted_.clear();
  convertedAt_.clear();
  dirty_ = false;
}

void IniFile::StartEmpty() {
  doc_ = std::make_unique<IniDocument>();
  converted_.clear();
  convertedAt_.clear();
  dirty_ = false;
}

std::optional<int32_t> ParseProfileInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  text.remove_prefix(i);
  if (text.empty()) return std::nullopt;

  size_t hexStart = 0;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') hexStart = 1;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hexStart = 2;
  if (hexStart) {
    std::string_view digits = text.substr(hexStart);
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
      int d;
      if (IsDigit(c))
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return std::nullopt;
      if (significant == 0 && d == 0) continue;
      if (++significant > 8) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
  }

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
  }
  int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace tq8
