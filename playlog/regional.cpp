#include "playlog/regional.h"

#include <array>
#include <string>
#include <vector>

#include "playlog/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tq8 {

namespace {

// One element of a picture: a run of one pattern letter, or literal text.
struct PictureToken {
  char letter = 0;  // d M y h H m s t; 0 for literal text
  int count = 0;
  std::string literal;
};

bool IsPatternLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

std::vector<PictureToken> Tokenize(std::string_view picture) {
  std::vector<PictureToken> tokens;
  auto literal = [&tokens](std::string_view text) {
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
    tokens.back().literal += text;
  };
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text stands for itself; two quotes in a row are one quote character.
      size_t j = i + 1;
      std::string text;
      while (j < picture.size()) {
        if (picture[j] == '\'') {
          if (j + 1 < picture.size() && picture[j + 1] == '\'') {
            text += '\'';
            j += 2;
            continue;
          }
          break;
        }
        text += picture[j++];
      }
      literal(text);
      i = j < picture.size() ? j + 1 : j;
    } else if (IsPatternLetter(c)) {
      size_t j = i;
      while (j < picture.size() && picture[j] == c) ++j;
      tokens.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else {
      literal(picture.substr(i, 1));
      ++i;
    }
  }
  return tokens;
}

// The tokens of a picture: a day load formats and parses a time for every play with the same few
// pictures, so the last ones tokenized on this thread are kept. Good until the next call.
const std::vector<PictureToken>& TokensOf(std::string_view picture) {
  struct Kept {
    std::string picture;
    std::vector<PictureToken> tokens;
  };
  thread_local std::array<Kept, 4> kept;
  thread_local size_t next = 0;
  for (const Kept& k : kept) {
    if (!k.tokens.empty() && k.picture == picture) return k.tokens;
  }
  Kept& k = kept[next++ % kept.size()];
  k.picture.assign(picture);
  k.tokens = Tokenize(picture);
  return k.tokens;
}

constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

std::string NameOf(const char* name, int count) {
  std::string text(name);
  return count == 3 ? text.substr(0, 3) : text;
}

// Case-insensitive (ASCII) prefix match of a designator at text[pos].
bool MatchesAt(std::string_view text, size_t pos, std::string_view word) {
  if (word.empty() || text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[pos + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t pos() const { return pos_; }
  void Reset(size_t pos) { pos_ = pos; }
  size_t SkipBlanks() {
    const size_t start = pos_;
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    return pos_ - start;
  }
  bool Accept(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // Up to maxDigits decimal digits; nullopt when there are none or more.
  std::optional<int> Digits(int maxDigits, int* count = nullptr) {
    size_t n = 0;
    int value = 0;
    while (!AtEnd() && IsDigit(text_[pos_])) {
      if (++n > static_cast<size_t>(maxDigits)) return std::nullopt;
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    if (n == 0) return std::nullopt;
    if (count) *count = static_cast<int>(n);
    return value;
  }
  // 0 none, 1 morning, 2 afternoon.
  int Designator(const RegionalSettings& rs) {
    const std::string_view words[4] = {rs.am, rs.pm, "AM", "PM"};
    size_t best = 0;
    int which = 0;
    for (int k = 0; k < 4; ++k) {
      if (words[k].size() > best && MatchesAt(text_, pos_, words[k])) {
        best = words[k].size();
        which = k % 2 + 1;
      }
    }
    pos_ += best;
    return which;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

char DateSeparator(const RegionalSettings& rs) {
  for (const char c : rs.shortDate) {
    if (!IsAsciiLetter(c) && !IsBlank(c) && c != '\'') return c;
  }
  return '.';
}

char TimeSeparator(const RegionalSettings& rs) {
  for (const char c : rs.longTime) {
    if (!IsAsciiLetter(c) && !IsBlank(c) && c != '\'') return c;
  }
  return ':';
}

// Positions of day, month and year in the short-date picture; day-month-year when it lacks one.
struct DateOrder {
  int day = 0, month = 1, year = 2;
};

DateOrder OrderOf(const RegionalSettings& rs) {
  int next = 0, day = -1, month = -1, year = -1;
  for (const PictureToken& t : TokensOf(rs.shortDate)) {
    if (t.letter == 'd' && t.count <= 2 && day < 0) day = next++;
    if (t.letter == 'M' && month < 0) month = next++;
    if (t.letter == 'y' && year < 0) year = next++;
  }
  if (day < 0 || month < 0 || year < 0) return {};
  return {day, month, year};
}

bool ParseTimeOfDay(Scanner& in, const RegionalSettings& rs, DateTime& out) {
  in.SkipBlanks();
  int designator = in.Designator(rs);
  if (designator) in.SkipBlanks();
  const char sep = TimeSeparator(rs);
  auto separator = [&] { return in.Accept(':') || in.Accept(sep); };
  const auto hour = in.Digits(2);
  if (!hour || !separator()) return false;
  const auto minute = in.Digits(2);
  if (!minute) return false;
  std::optional<int> second = 0;
  const size_t beforeSeconds = in.pos();
  if (separator()) {
    second = in.Digits(2);
    if (!second) return false;
    const size_t beforeFraction = in.pos();
    if (in.Accept('.') || in.Accept(',')) {
      if (!in.Digits(9)) in.Reset(beforeFraction);
    }
  } else {
    in.Reset(beforeSeconds);
  }
  in.SkipBlanks();
  if (!designator) designator = in.Designator(rs);
  in.SkipBlanks();
  if (!in.AtEnd()) return false;
  int h = *hour;
  if (designator) {
    if (h < 1 || h > 12) return false;
    if (designator == 1 && h == 12) h = 0;
    if (designator == 2 && h != 12) h += 12;
  } else if (h > 23) {
    return false;
  }
  if (*minute > 59 || *second > 59) return false;
  out.hour = h;
  out.minute = *minute;
  out.second = *second;
  return true;
}

std::optional<DateTime> ParseDateAndTime(std::string_view text, const RegionalSettings& rs) {
  Scanner in(text);
  const DateOrder order = OrderOf(rs);
  const char sep = DateSeparator(rs);
  int parts[3] = {0, 0, 0};
  int yearDigits = 0;
  in.SkipBlanks();
  for (int k = 0; k < 3; ++k) {
    const bool isYear = k == order.year;
    int count = 0;
    const auto value = in.Digits(isYear ? 4 : 2, &count);
    if (!value) return std::nullopt;
    parts[k] = *value;
    if (isYear) yearDigits = count;
    if (k < 2) {
      if (!in.Accept(sep)) return std::nullopt;
      in.SkipBlanks();
    }
  }
  in.Accept(sep);  // pictures such as "yyyy. MM. dd." end with the separator
  DateTime result;
  result.date.day = parts[order.day];
  result.date.month = parts[order.month];
  result.date.year = parts[order.year];
  // Two-digit years: 00-29 are this century, 30-99 the last one.
  if (yearDigits <= 2) result.date.year += result.date.year < 30 ? 2000 : 1900;
  if (!result.date.IsValid()) return std::nullopt;
  const size_t blanks = in.SkipBlanks();
  if (in.AtEnd()) return result;
  if (blanks == 0 || !ParseTimeOfDay(in, rs, result)) return std::nullopt;
  return result;
}

#ifdef _WIN32
// The system's pictures are taken only when they hold what a date or a time needs.
bool HasLetters(std::string_view picture, std::string_view required) {
  const std::vector<PictureToken> tokens = Tokenize(picture);
  for (const char letter : required) {
    bool found = false;
    for (const PictureToken& t : tokens) found = found || t.letter == letter;
    if (!found) return false;
  }
  return true;
}

bool UsableDatePicture(std::string_view p) {
  return HasLetters(p, "dMy");
}
bool UsableTimePicture(std::string_view p) {
  return HasLetters(p, "m") && (HasLetters(p, "H") || HasLetters(p, "h"));
}
#endif

}  // namespace

RegionalSettings RegionalSettings::FromSystem() {
  RegionalSettings rs;
  // On POSIX the defaults stay: a Linux locale says nothing of how the playout PC wrote its logs.
#ifdef _WIN32
  auto info = [](LCTYPE type) {
    char buf[128] = {};
    const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string();
  };
  if (std::string p = info(LOCALE_SSHORTDATE); UsableDatePicture(p)) rs.shortDate = p;
  if (std::string p = info(LOCALE_STIMEFORMAT); UsableTimePicture(p)) rs.longTime = p;
  rs.am = info(LOCALE_S1159);
  rs.pm = info(LOCALE_S2359);
#endif
  return rs;
}

std::string FormatWithPicture(const DateTime& t, std::string_view picture, const RegionalSettings& rs) {
  std::string out;
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const std::string& designator = t.hour < 12 ? rs.am : rs.pm;
  for (const PictureToken& token : TokensOf(picture)) {
    const int n = token.count;
    switch (token.letter) {
      case 0:
        out += token.literal;
        break;
      case 'd':
        if (n <= 2) {
          out += ZeroPadded(t.date.day, n);
        } else {
          const int64_t weekday = ((t.date.DayNumber() % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
          out += NameOf(kDayNames[weekday], n);
        }
        break;
      case 'M':
        if (n <= 2) {
          out += ZeroPadded(t.date.month, n);
        } else if (t.date.month >= 1 && t.date.month <= 12) {
          out += NameOf(kMonthNames[t.date.month - 1], n);
        }
        break;
      case 'y':
        if (n == 1)
          out += std::to_string(((t.date.year % 100) + 100) % 100);
        else if (n == 2)
          out += ZeroPadded(((t.date.year % 100) + 100) % 100, 2);
        else
          out += ZeroPadded(t.date.year, 4);
        break;
      case 'h':
        out += ZeroPadded(hour12, n >= 2 ? 2 : 1);
        break;
      case 'H':
        out += ZeroPadded(t.hour, n >= 2 ? 2 : 1);
        break;
      case 'm':
        out += ZeroPadded(t.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        out += ZeroPadded(t.second, n >= 2 ? 2 : 1);
        break;
      case 't':
        out += n == 1 ? designator.substr(0, 1) : designator;
        break;
    }
  }
  return out;
}

std::string FormatDate(const Date& d, const RegionalSettings& rs) {
  DateTime t;
  t.date = d;
  return FormatWithPicture(t, rs.shortDate, rs);
}

std::string FormatTime(const DateTime& t, const RegionalSettings& rs) {
  return FormatWithPicture(t, rs.longTime, rs);
}

std::optional<DateTime> ParseDateTime(std::string_view text, const RegionalSettings& rs) {
  if (auto withDate = ParseDateAndTime(text, rs)) return withDate;
  Scanner in(text);
  DateTime timeOnly;  // the date stays 1899-12-30
  if (ParseTimeOfDay(in, rs, timeOnly)) return timeOnly;
  return std::nullopt;
}

}  // namespace tq8
