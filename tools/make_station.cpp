// make_station: writes a sample playout station (day logs, song sidecars, card list) for running
// and testing the reporter without a real installation. The output depends only on the arguments,
// so a seed and an end date name one station on every machine.
//
// Its calendar and date-picture code is its own on purpose: the station is then written
// independently of the readers that the tests check against it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CLI.hpp"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Randomness: splitmix64, so that every standard library gives the same station.

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n > 0); the modulo bias is far below anything a sample station could show.
  uint64_t Below(uint64_t n) { return Next() % n; }
  int Between(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint64_t>(hi - lo) + 1)); }
  bool Chance(double p) { return static_cast<double>(Next() >> 11) < p * 9007199254740992.0; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  uint64_t state_;
};

uint64_t Mix(uint64_t a, uint64_t b) {
  Rng r(a ^ (b * 0xD1B54A32D192ED03ull));
  r.Next();
  return r.Next();
}

// ---------------------------------------------------------------------------------------------
// Text. The name lists are UTF-8; the files get Windows-1250 bytes. File and folder names are
// the same texts without diacritics.

struct Letter {
  std::string_view utf8;
  char cp1250;
  char ascii;
};
constexpr Letter kLetters[] = {
    {"á", '\xE1', 'a'}, {"ä", '\xE4', 'a'}, {"č", '\xE8', 'c'}, {"ď", '\xEF', 'd'}, {"é", '\xE9', 'e'},
    {"ě", '\xEC', 'e'}, {"í", '\xED', 'i'}, {"ĺ", '\xE5', 'l'}, {"ľ", '\xBE', 'l'}, {"ň", '\xF2', 'n'},
    {"ó", '\xF3', 'o'}, {"ô", '\xF4', 'o'}, {"ŕ", '\xE0', 'r'}, {"ř", '\xF8', 'r'}, {"š", '\x9A', 's'},
    {"ť", '\x9D', 't'}, {"ú", '\xFA', 'u'}, {"ů", '\xF9', 'u'}, {"ý", '\xFD', 'y'}, {"ž", '\x9E', 'z'},
    {"Á", '\xC1', 'A'}, {"Ä", '\xC4', 'A'}, {"Č", '\xC8', 'C'}, {"Ď", '\xCF', 'D'}, {"É", '\xC9', 'E'},
    {"Ě", '\xCC', 'E'}, {"Í", '\xCD', 'I'}, {"Ĺ", '\xC5', 'L'}, {"Ľ", '\xBC', 'L'}, {"Ň", '\xD2', 'N'},
    {"Ó", '\xD3', 'O'}, {"Ô", '\xD4', 'O'}, {"Ŕ", '\xC0', 'R'}, {"Ř", '\xD8', 'R'}, {"Š", '\x8A', 'S'},
    {"Ť", '\x8D', 'T'}, {"Ú", '\xDA', 'U'}, {"Ů", '\xD9', 'U'}, {"Ý", '\xDD', 'Y'}, {"Ž", '\x8E', 'Z'},
};

// Calls f(letter) for each non-ASCII letter and f(nullptr) for ASCII; a letter outside the table
// is a mistake in the lists below.
template <class F>
void ForEachLetter(std::string_view utf8, F&& f) {
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      f(nullptr, utf8[i]);
      ++i;
      continue;
    }
    const Letter* found = nullptr;
    for (const Letter& l : kLetters) {
      if (utf8.substr(i, l.utf8.size()) == l.utf8) {
        found = &l;
        break;
      }
    }
    if (!found) throw std::logic_error("no Windows-1250 letter for the text \"" + std::string(utf8) + "\"");
    f(found, '\0');
    i += found->utf8.size();
  }
}

std::string ToCp1250(std::string_view utf8) {
  std::string out;
  ForEachLetter(utf8, [&](const Letter* l, char c) { out += l ? l->cp1250 : c; });
  return out;
}

// A file or folder name: no diacritics, nothing Windows refuses in a name, no trailing dot or blank.
std::string FileNamePart(std::string_view utf8) {
  std::string out;
  ForEachLetter(utf8, [&](const Letter* l, char c) {
    if (l) {
      out += l->ascii;
    } else if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) {
      out += c;
    }
  });
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out.empty() ? "_" : out;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Dates: days since 1970-01-01 and the Windows-style pictures the day logs are written in.

struct Day {
  int year, month, day;
};

int64_t DayNumber(const Day& d) {  // proleptic Gregorian
  const int y = d.year - (d.month <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

Day FromDayNumber(int64_t n) {
  n += 719468;
  const int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  const int doe = static_cast<int>(n - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int day = doy - (153 * mp + 2) / 5 + 1;
  const int month = mp < 10 ? mp + 3 : mp - 9;
  return Day{static_cast<int>(yoe + era * 400) + (month <= 2), month, day};
}

bool ParseIsoDay(std::string_view text, Day& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const size_t from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (size_t i = from[p]; i < from[p] + len[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  out = Day{parts[0], parts[1], parts[2]};
  if (out.year < 1 || out.month < 1 || out.month > 12 || out.day < 1) return false;
  const Day back = FromDayNumber(DayNumber(out));
  return back.year == out.year && back.month == out.month && back.day == out.day;
}

Day Today() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// d dd M MM yy yyyy H HH h hh m mm s ss t tt; text in single quotes and every other character
// stand for themselves.
std::string FormatPicture(std::string_view picture, const Day& d, int secondOfDay) {
  const int hour = secondOfDay / 3600, minute = secondOfDay / 60 % 60, second = secondOfDay % 60;
  std::string out;
  auto number = [&](int value, size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    out += digits;
  };
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      const size_t end = picture.find('\'', i + 1);
      out += picture.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      i = end == std::string_view::npos ? picture.size() : end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const size_t two = std::min<size_t>(run, 2);
    switch (c) {
      case 'd':
        number(d.day, two);
        break;
      case 'M':
        number(d.month, two);
        break;
      case 'y':
        run >= 3 ? number(d.year, 4) : number(d.year % 100, 2);
        break;
      case 'H':
        number(hour, two);
        break;
      case 'h':
        number(hour % 12 == 0 ? 12 : hour % 12, two);
        break;
      case 'm':
        number(minute, two);
        break;
      case 's':
        number(second, two);
        break;
      case 't':
        out += run >= 2 ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P");
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Invented names: Czech-sounding, none of them a real artist, label or song.

const std::vector<std::string> kMaleFirst = {"Jan",     "Petr",    "Tomáš",   "Jiří",   "Lukáš",   "Ondřej",
                                             "Radek",   "Vojtěch", "Matěj",   "Zdeněk", "Bořivoj", "Šimon",
                                             "Přemysl", "Dušan",   "Ľubomír", "Kryštof"};
const std::vector<std::string> kFemaleFirst = {
    "Jana",   "Tereza", "Lucie", "Kateřina", "Zuzana", "Markéta", "Veronika", "Šárka",
    "Božena", "Ilona",  "Radka", "Ľubica",   "Dáša",   "Květa",   "Eliška",   "Anežka"};
struct Surname {
  std::string male, female;
};
const std::vector<Surname> kSurnames = {
    {"Kořínek", "Kořínková"},     {"Hrubeš", "Hrubešová"},     {"Zelenka", "Zelenková"},
    {"Šťastný", "Šťastná"},       {"Vrbecký", "Vrbecká"},      {"Plíšek", "Plíšková"},
    {"Dvořáček", "Dvořáčková"},   {"Křeček", "Křečková"},      {"Ptáčník", "Ptáčníková"},
    {"Sýkora", "Sýkorová"},       {"Bednařík", "Bednaříková"}, {"Doležal", "Doležalová"},
    {"Čermák", "Čermáková"},      {"Hořejší", "Hořejší"},      {"Žáček", "Žáčková"},
    {"Mráček", "Mráčková"},       {"Ťoupalík", "Ťoupalíková"}, {"Kuželka", "Kuželková"},
    {"Rybníček", "Rybníčková"},   {"Lhoťan", "Lhoťanová"},     {"Ďurica", "Ďuricová"},
    {"Nedvídek", "Nedvídková"},   {"Šindelář", "Šindelářová"}, {"Přibyl", "Přibylová"},
    {"Vondrášek", "Vondrášková"}, {"Čížek", "Čížková"},        {"Habrovský", "Habrovská"},
    {"Úlehla", "Úlehlová"},
};

// Hard adjective stems take ý/á/é by the noun's gender; soft ones end in í for all three.
const std::vector<std::string> kHardStems = {"Modr",    "Zlat",     "Tich",    "Šed",    "Bíl",    "Čern",
                                             "Divok",   "Tajn",     "Ztracen", "Zelen",  "Rezav",  "Dřevěn",
                                             "Skleněn", "Mlčenliv", "Toulav",  "Červen", "Stříbrn"};
const std::vector<std::string> kSoftAdjectives = {"Jarní", "Noční", "Ranní", "Zimní", "Letní",    "Poslední",
                                                  "Lesní", "Polní", "Horní", "Dolní", "Půlnoční", "Sousední"};
struct Noun {
  std::string word;
  char gender;  // m, f, n
};
const std::vector<Noun> kNouns = {
    {"Kámen", 'm'},   {"Vítr", 'm'},    {"Stín", 'm'},    {"Obzor", 'm'},  {"Měsíc", 'm'},   {"Most", 'm'},
    {"Vlak", 'm'},    {"Oblak", 'm'},   {"Přístav", 'm'}, {"Strom", 'm'},  {"Déšť", 'm'},    {"Mlýn", 'm'},
    {"Kůň", 'm'},     {"Růže", 'f'},    {"Řeka", 'f'},    {"Hvězda", 'f'}, {"Lampa", 'f'},   {"Ozvěna", 'f'},
    {"Louka", 'f'},   {"Brána", 'f'},   {"Cesta", 'f'},   {"Vlna", 'f'},   {"Lavička", 'f'}, {"Věž", 'f'},
    {"Píšťala", 'f'}, {"Střecha", 'f'}, {"Zahrada", 'f'}, {"Nebe", 'n'},   {"Světlo", 'n'},  {"Jezero", 'n'},
    {"Pole", 'n'},    {"Okno", 'n'},    {"Srdce", 'n'},   {"Ticho", 'n'},  {"Údolí", 'n'},   {"Náměstí", 'n'},
    {"Křídlo", 'n'},
};

const std::vector<std::string> kTitles = {
    "Když padá listí",
    "Zůstaň se mnou",
    "Ráno bude líp",
    "Tančím sama",
    "Na konci léta",
    "Kde jsi byla",
    "Dlouhá cesta domů",
    "Nebe nad městem",
    "Poslední vlak",
    "Ještě jednou",
    "Stará lavička",
    "Dopis do tmy",
    "Vlaštovky",
    "Noční tramvaj",
    "Za humny",
    "Bílá loď",
    "Mraky nad řekou",
    "Sníh v dubnu",
    "Kdybych tak věděl",
    "Půlnoční blues",
    "Tvoje oči",
    "Houpačka",
    "Žlutý deštník",
    "Přes kopce",
    "Domů",
    "Světla na náměstí",
    "Jen ty a já",
    "Už nikdy",
    "Ztracený klíč",
    "Koleje",
    "Písnička pro tebe",
    "Šeptej",
    "Léto v ulicích",
    "Vítr z hor",
    "Něco končí",
    "Nedělní ráno",
    "Kočičí zlato",
    "Řeka plná hvězd",
    "Tichá voda",
    "Přijď zítra",
    "Stíny na zdi",
    "Zpívej dál",
    "Všechno, co mám",
    "Zase spolu",
    "Hořká čokoláda",
    "Okno do dvora",
    "Pod lampou",
    "Kolotoč",
    "Ďábelský tanec",
    "Úterní déšť",
    "Čtvrtý patro",
    "Růžová zahrada",
    "Hvězdy nad Brnem",
    "Žízeň",
    "Šumění klasů",
};
const std::vector<std::string> kLongTitles = {
    "Písnička pro všechny, kdo nespí", "Tam, kde končí koleje a začíná les",
    "Když se setmí nad starým mostem", "Dopis, který jsem nikdy neposlal",
    "Ještě jednou, naposledy, a dost", "Balada o ztraceném deštníku",
    "Všechny cesty vedou k tobě domů", "Léto, které nechtělo skončit",
};
const std::vector<std::string> kTitleSuffixes = {" (radio edit)", " (live)", " (akustická verze)", " (remix)",
                                                 " (2024 remaster)"};
const std::vector<std::string> kAlbumWords = {"Živě z klubu", "To nejlepší",  "Výběr",
                                              "Debut",        "Sbírka",       "Singly",
                                              "Návraty",      "Písně z půdy", "Akusticky"};

const std::vector<std::string> kLabels = {
    "Klenot Records",      "Dvorek Music",
    "Studio U Lípy",       "Tón a Slovo",
    "Polní Cesta Records", "Sedmikráska s.r.o.",
    "Zvukovna Ořech",      "Žluťoučký Kůň Records",
    "Hvězdárna Sound",     "Modrý Pták Production",
    "Lesní Tón",           "Vlnovka Music",
    "Ľadová Hora Records", "Dúha Music",
    "Čtyři Lípy Studio",
};

const std::string kStation = "Rádio Kotlina";
const std::vector<std::string> kJingleTitles = {"ranní show", "zprávy",      "počasí",     "dopravní servis",
                                                "víkend",     "noční proud", "ID stanice", "předěl"};
const std::vector<std::string> kAdClients = {
    "Pekárna U Vrby",      "Autoservis Hrubeš",   "Zahradnictví Sedmikráska", "Kavárna Na Rohu",
    "Stavebniny Kořínek",  "Cukrárna Marcipánka", "Řeznictví Žáček",          "Optika Ostrozrak",
    "Pivovar Horní Dubeč", "Čistírna Bělásek",
};
const std::vector<std::string> kAdTitles = {"jaro", "léto", "podzim", "zima", "akce týdne", "30 s", "15 s"};

const std::string kUnknown = "Unknown";
const std::string kNeznamy = "Neznámý";

// ---------------------------------------------------------------------------------------------
// The song library.

enum class Kind { kMusic, kJingle, kAd };

struct Song {
  Kind kind = Kind::kMusic;
  std::string path;  // Windows path on D:, backslashes
  bool hasSidecar = true;

  // The sidecar; a false has... flag leaves that key out.
  std::string report;  // "1", "0" or empty for no key
  std::string artist, title, album, producer, origin, card;
  bool hasAlbum = true, hasProducer = true, hasOrigin = true, hasCard = true, hasLength = true;
  int lengthMs = 0;

  // The day log's view of the same song (the sidecar wins where both exist).
  std::string logArtist, logTitle, logAlbum, logProducer;
  bool logHasProducer = true;
  int logLengthMs = 0;

  uint64_t weight = 1;  // how often it is played, relatively

  // How the sidecar is spelt (OddForm): plain, or a form the readers must take as the system's
  // functions do.
  int odd = 0;
};

// The odd spellings of a sidecar, for --odd-share.
enum OddForm {
  kPlain,
  kNestedQuotes,   // Song=""title""
  kSpacedQuotes,   // Artist=" artist "
  kTabbedQuotes,   // Song="<TAB>title<TAB>"
  kSingleInside,   // Artist="'artist'"
  kOtherBlanks,    // vertical tab, form feed and 0x1A around values
  kUtf8File,       // UTF-8 with its byte-order mark
  kBareReportKey,  // a "Report" line without "=" before the Report key
  kOddForms
};

// The sidecar's producer write-back: the system's functions rewrite the whole file, and drop the
// blanks around every value as they do.
bool WritesBack(const Song& s) {
  const std::string& producer = s.hasProducer ? s.producer : (s.logHasProducer ? s.logProducer : kUnknown);
  return producer == kUnknown && s.hasOrigin && !s.origin.empty();
}

struct Options {
  std::string out;
  uint64_t seed = 1;
  std::string end;
  int days = 100;
  std::string playsPerDay = "300-600";
  int playsMin = 300, playsMax = 600;
  int songs = 1500;
  double noSidecarShare = 0.08;
  double reportShare = 0.85;
  double unknownProducerShare = 0.03;
  double oddShare = 0;
  std::string shortDate = "d.M.yyyy";
  std::string longTime = "H:mm:ss";
  bool replace = false;
};

std::string Adjective(Rng& rng, char gender) {
  if (rng.Chance(0.35)) return rng.Pick(kSoftAdjectives);
  const std::string& stem = rng.Pick(kHardStems);
  return stem + (gender == 'm' ? "ý" : gender == 'f' ? "á" : "é");
}

// The table lists the small letters first and the capitals in the same order after them.
constexpr size_t kSmallLetters = std::size(kLetters) / 2;

std::string LowerFirst(std::string word) {
  for (size_t k = kSmallLetters; k < std::size(kLetters); ++k) {
    if (word.starts_with(kLetters[k].utf8)) {
      return std::string(kLetters[k - kSmallLetters].utf8) + word.substr(kLetters[k].utf8.size());
    }
  }
  if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z') word[0] = static_cast<char>(word[0] - 'A' + 'a');
  return word;
}

// "Tichá Řeka" for a band; sentence case ("Tichá řeka") for a title or album.
std::string AdjectiveNoun(Rng& rng, bool titleCase) {
  const Noun& noun = rng.Pick(kNouns);
  return Adjective(rng, noun.gender) + " " + (titleCase ? noun.word : LowerFirst(noun.word));
}

std::string Person(Rng& rng) {
  const Surname& s = rng.Pick(kSurnames);
  if (rng.Chance(0.5)) return rng.Pick(kMaleFirst) + " " + s.male;
  return rng.Pick(kFemaleFirst) + " " + s.female;
}

std::string Band(Rng& rng) {
  if (rng.Chance(0.2)) return rng.Pick(kNouns).word + " a " + rng.Pick(kNouns).word;
  return AdjectiveNoun(rng, true);
}

// Music performers; the first few are the long names (over 25 characters) and the placeholder.
std::vector<std::string> MakePerformers(Rng& rng, int count) {
  std::vector<std::string> performers;
  std::set<std::string> folders;
  auto add = [&](const std::string& name) {
    if (folders.insert(Lower(FileNamePart(name))).second) performers.push_back(name);
  };
  auto addLong = [&](const std::string& name) {
    if (ToCp1250(name).size() > 25) add(name);
  };
  add(kNeznamy);
  while (performers.size() < 4) addLong(Person(rng) + " a " + AdjectiveNoun(rng, true));
  while (performers.size() < 6) addLong(Band(rng) + " feat. " + Person(rng));
  for (int attempts = 0; static_cast<int>(performers.size()) < count && attempts < count * 50; ++attempts) {
    const uint64_t form = rng.Below(100);
    add(form < 55 ? Person(rng) : form < 97 ? Band(rng) : Person(rng) + " a " + AdjectiveNoun(rng, true));
  }
  // The long names would otherwise be the busiest performers.
  for (size_t i = performers.size(); i > 2; --i)
    std::swap(performers[i - 1], performers[1 + rng.Below(i - 1)]);
  return performers;
}

std::string MusicTitle(Rng& rng) {
  std::string title;
  const uint64_t form = rng.Below(100);
  if (form < 2) {
    title = rng.Pick(kLongTitles);
  } else if (form < 60) {
    title = rng.Pick(kTitles);
  } else {
    title = AdjectiveNoun(rng, false);
  }
  if (rng.Chance(0.05)) title += rng.Pick(kTitleSuffixes);
  return title;
}

std::string MusicExtension(Rng& rng) {
  const uint64_t r = rng.Below(100);
  return r < 84 ? ".mp3" : r < 90 ? ".flac" : r < 95 ? ".wav" : ".mp2";
}

// The sidecar path as the readers make it: the last four characters off, ".ini" on.
std::string SidecarOf(const std::string& audio) {
  return audio.substr(0, audio.size() - 4) + ".ini";
}

class Library {
 public:
  Library(Rng& rng, const Options& o) : rng_(rng), o_(o) {}

  std::vector<Song> Build() {
    const int jingles = std::max(1, o_.songs / 40);
    const int ads = std::max(1, o_.songs / 50);
    const int music = o_.songs - jingles - ads;
    // The report share is of all songs with a sidecar; jingles and ads are never reported.
    reportMusicShare_ = std::min(1.0, o_.reportShare * o_.songs / music);

    performers_ = MakePerformers(rng_, std::max(3, music / 5));
    for (size_t i = 0; i < performers_.size(); ++i) {
      homeLabel_.push_back(rng_.Pick(kLabels));
      albums_.push_back({AdjectiveNoun(rng_, false), rng_.Pick(kAlbumWords)});
    }

    std::vector<Song> songs;
    for (int i = 0; i < music; ++i) songs.push_back(MusicSong(static_cast<size_t>(i)));
    for (int i = 0; i < jingles; ++i) songs.push_back(Jingle(i));
    for (int i = 0; i < ads; ++i) songs.push_back(Ad(i));

    for (Song& s : songs) {
      if (rng_.Chance(o_.noSidecarShare)) s.hasSidecar = false;
      LogView(s);
      // Asked for only when wanted, so that the other stations stay as they were.
      if (o_.oddShare > 0 && s.hasSidecar && rng_.Chance(o_.oddShare)) {
        s.odd = 1 + static_cast<int>(rng_.Below(kOddForms - 1));
        if (s.odd == kOtherBlanks && WritesBack(s)) s.odd = kNestedQuotes;
      }
    }
    // Popularity: a random rank per music song, weight falling off with the rank; jingles and
    // ads are chosen separately by the scheduler.
    std::vector<size_t> rank(static_cast<size_t>(music));
    for (size_t i = 0; i < rank.size(); ++i) rank[i] = i;
    for (size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[rng_.Below(i)]);
    for (size_t i = 0; i < rank.size(); ++i) songs[rank[i]].weight = 1000000 / (i + 25);
    return songs;
  }

 private:
  // A path not used yet, also after case folding and as a sidecar (Song.mp3 and Song.wav would
  // share Song.ini).
  std::string UniquePath(const std::string& folder, const std::string& name, const std::string& ext) {
    for (int n = 1;; ++n) {
      const std::string path = folder + FileNamePart(name) + (n > 1 ? " " + std::to_string(n) : "") + ext;
      if (used_.insert(Lower(SidecarOf(path))).second) return path;
    }
  }

  Song MusicSong(size_t index) {
    Song s;
    s.kind = Kind::kMusic;
    // Performer 0 is the placeholder, with a handful of songs; the others are skewed towards the
    // first ones, so that some have many songs and most a few.
    size_t p = 0;
    if (index % 60 != 0) p = 1 + rng_.Below(performers_.size() - 1) * rng_.Below(1000) / 1000;
    s.artist = performers_[p];
    s.title = MusicTitle(rng_);
    const uint64_t albumPick = rng_.Below(10);
    s.album = albumPick < 5 ? albums_[p].first : albumPick < 8 ? albums_[p].second : s.title;
    s.hasAlbum = !rng_.Chance(0.03);
    s.lengthMs = rng_.Between(150000, 330000) + rng_.Between(0, 999);
    s.hasLength = !rng_.Chance(0.01);

    const bool archive = rng_.Chance(0.08);
    s.path = UniquePath((archive ? "D:\\Archiv\\" : "D:\\Hudba\\") + FileNamePart(s.artist) + "\\", s.title,
                        archive ? (rng_.Chance(0.5) ? ".wav" : ".flac") : MusicExtension(rng_));
    s.card = archive ? "Deck4" : "Deck1";
    if (rng_.Chance(0.01)) s.card = "Deck7";  // a card no longer in the card list
    s.hasCard = !rng_.Chance(0.04);

    s.report = rng_.Chance(reportMusicShare_) ? "1" : (rng_.Chance(0.7) ? "0" : "");

    const std::string& label = homeLabel_[p];
    s.origin = rng_.Chance(0.8) ? label : rng_.Pick(kLabels);
    s.hasOrigin = !rng_.Chance(0.25);
    s.producer = label;
    s.hasProducer = !rng_.Chance(0.04);
    s.logProducer = label;
    s.logHasProducer = true;

    const double u = static_cast<double>(rng_.Below(1000000)) / 1000000.0;
    const double unknown = o_.unknownProducerShare;
    if (u < unknown) {
      // Work for the producer write-back: "Unknown" in the sidecar, or no producer in either file.
      s.hasOrigin = true;
      if (rng_.Chance(0.6)) {
        s.producer = kUnknown;
        s.hasProducer = true;
      } else {
        s.hasProducer = false;
        s.logHasProducer = rng_.Chance(0.5);
      }
      s.logProducer = kUnknown;
    } else if (u < unknown + 0.005) {
      s.producer = s.logProducer = kUnknown;  // nothing to fill it from
      s.hasProducer = true;
      s.hasOrigin = false;
    } else if (u < unknown + 0.008) {
      s.producer = s.logProducer = "unknown";  // not the marker word: left alone
      s.hasProducer = true;
    } else if (u < unknown + 0.02) {
      s.producer = s.logProducer = kNeznamy;
      s.hasProducer = true;
    }
    return s;
  }

  Song Jingle(int i) {
    Song s;
    s.kind = Kind::kJingle;
    s.artist = kStation;
    s.title = "Jingl " + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + " - " +
              kJingleTitles[static_cast<size_t>(i) % kJingleTitles.size()];
    s.album = "";
    s.hasAlbum = rng_.Chance(0.5);
    s.lengthMs = rng_.Between(3000, 15000) + rng_.Between(0, 999);
    s.path = UniquePath("D:\\Jingly\\", s.title, ".wav");
    s.card = "Deck2";
    s.report = rng_.Chance(0.5) ? "0" : "";
    s.producer = s.logProducer = kStation;
    s.hasOrigin = false;
    return s;
  }

  Song Ad(int i) {
    Song s;
    s.kind = Kind::kAd;
    s.artist = kAdClients[static_cast<size_t>(i) % kAdClients.size()];
    s.title = s.artist + " - " + rng_.Pick(kAdTitles);
    s.hasAlbum = false;
    s.lengthMs = (rng_.Chance(0.5) ? 30000 : 15000) + rng_.Between(-400, 400);
    s.path = UniquePath("D:\\Reklama\\", s.title, ".mp2");
    s.card = "Deck3";
    s.report = "0";
    s.producer = s.logProducer = kStation;
    s.hasOrigin = false;
    return s;
  }

  // What the playout system wrote into the day logs: mostly the sidecar's values, sometimes an
  // older spelling, a missing album or a slightly different length.
  void LogView(Song& s) {
    s.logArtist = s.artist;
    s.logTitle = s.title;
    s.logAlbum = s.hasAlbum ? s.album : "";
    s.logLengthMs = s.lengthMs;
    if (!s.hasSidecar || !rng_.Chance(0.1)) return;
    switch (rng_.Below(5)) {
      case 0:
        s.logTitle = FileNamePart(s.title);
        break;
      case 1:
        s.logArtist = Upper(FileNamePart(s.artist));
        break;
      case 2:
        s.logAlbum = "";
        break;
      case 3:
        s.logLengthMs = s.lengthMs + rng_.Between(-2000, 2000);
        break;
      default:
        s.logTitle = s.title + " (radio edit)";
        break;
    }
  }

  Rng& rng_;
  const Options& o_;
  double reportMusicShare_ = 1.0;
  std::vector<std::string> performers_;
  std::vector<std::string> homeLabel_;
  std::vector<std::pair<std::string, std::string>> albums_;
  std::set<std::string> used_;
};

// ---------------------------------------------------------------------------------------------
// Files.

class Writer {
 public:
  // The file being written is UTF-8 with a byte-order mark, up to its Save.
  void Utf8File() {
    text_ += "\xEF\xBB\xBF";
    utf8_ = true;
  }
  void Line(std::string_view utf8) {
    text_ += Text(utf8);
    text_ += "\r\n";
  }
  void Key(std::string_view key, std::string_view utf8Value) {
    text_ += key;
    text_ += '=';
    text_ += Text(utf8Value);
    text_ += "\r\n";
  }
  void Save(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
    bytes_ += text_.size();
    ++files_;
    text_.clear();
    utf8_ = false;
  }
  uint64_t bytes() const { return bytes_; }
  uint64_t files() const { return files_; }

 private:
  std::string Text(std::string_view utf8) const { return utf8_ ? std::string(utf8) : ToCp1250(utf8); }

  std::string text_;
  bool utf8_ = false;
  uint64_t bytes_ = 0;
  uint64_t files_ = 0;
};

// D:\Hudba\X\Y.ini -> DIR/D/Hudba/X/Y.ini
fs::path NativeOnD(const fs::path& driveRoot, const std::string& path) {
  std::string rest = path.substr(3);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return driveRoot / rest;
}

void WriteSidecar(Writer& w, const Song& s) {
  if (s.odd == kUtf8File) w.Utf8File();
  w.Line("[Settings]");
  if (s.odd == kBareReportKey) w.Line("Report");
  if (!s.report.empty()) w.Key("Report", s.report);
  std::string artist = s.artist, title = s.title;
  switch (s.odd) {
    case kNestedQuotes: title = "\"\"" + title + "\"\""; break;
    case kSpacedQuotes: artist = "\" " + artist + " \""; break;
    case kTabbedQuotes: title = "\"\t" + title + "\t\""; break;
    case kSingleInside: artist = "\"'" + artist + "'\""; break;
    case kOtherBlanks:
      artist = "\v" + artist + "\x1A";
      title = "\f" + title + "\v";
      break;
    default: break;
  }
  w.Key("Artist", artist);
  w.Key("Song", title);
  if (s.hasAlbum) w.Key("Album", s.album);
  if (s.hasProducer) w.Key("Producer", s.producer);
  if (s.hasLength) w.Key("Length", std::to_string(s.lengthMs));
  if (s.hasOrigin) w.Key("Origin", s.origin);
  if (s.hasCard) w.Key("CardName", s.card);
}

void WriteCardList(Writer& w) {
  w.Line("[Cards]");
  w.Key("Count", "4");
  w.Key("Name", "Hlavní přehrávač");
  w.Key("Deck1Name", "Hudba");
  w.Key("Deck2Name", "Jingly");
  w.Key("Deck3Name", "Reklama");
  w.Key("Deck4Name", "Archiv");
}

class Scheduler {
 public:
  explicit Scheduler(const std::vector<Song>& songs) : songs_(songs) {
    uint64_t total = 0;
    for (size_t i = 0; i < songs.size(); ++i) {
      if (songs[i].kind == Kind::kMusic) {
        total += songs[i].weight;
        music_.push_back(i);
        cumulative_.push_back(total);
      } else if (songs[i].kind == Kind::kJingle) {
        jingles_.push_back(i);
      } else {
        ads_.push_back(i);
      }
    }
  }

  const Song& Next(Rng& rng, int secondOfDay) const {
    const uint64_t r = rng.Below(100);
    const bool daytime = secondOfDay >= 6 * 3600 && secondOfDay < 22 * 3600;
    if (r < 12) return songs_[rng.Pick(jingles_)];
    if (daytime && r < 19) return songs_[rng.Pick(ads_)];
    const uint64_t x = rng.Below(cumulative_.back());
    const size_t k = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), x) -
                                         cumulative_.begin());
    return songs_[music_[k]];
  }

 private:
  const std::vector<Song>& songs_;
  std::vector<size_t> music_, jingles_, ads_;
  std::vector<uint64_t> cumulative_;
};

// One day's log: plays spread over the whole day in time order.
int WriteDayLog(Writer& w, const Scheduler& scheduler, const Options& o, const Day& day) {
  Rng rng(Mix(o.seed, static_cast<uint64_t>(DayNumber(day))));
  const int plays = rng.Between(o.playsMin, o.playsMax);
  w.Line("[Global]");
  w.Key("Items", std::to_string(plays));
  w.Line("[Data]");
  for (int i = 1; i <= plays; ++i) {
    // Slot i of the day, at a random moment inside it: strictly in order, evenly spread.
    const int64_t from = static_cast<int64_t>(i - 1) * 86400 / plays;
    const int64_t to = static_cast<int64_t>(i) * 86400 / plays;
    const int second =
        static_cast<int>(from + static_cast<int64_t>(rng.Below(static_cast<uint64_t>(to - from))));
    const Song& s = scheduler.Next(rng, second);
    const std::string n = std::to_string(i);
    w.Key("FileName_" + n, s.path);
    w.Key("Interpret_" + n, s.logArtist);
    w.Key("Song_" + n, s.logTitle);
    w.Key("Album_" + n, s.logAlbum);
    if (s.logHasProducer) w.Key("Producer_" + n, s.logProducer);
    w.Key("Length_" + n, std::to_string(s.logLengthMs));
    w.Key("PlayedTime_" + n,
          FormatPicture(o.shortDate, day, second) + " " + FormatPicture(o.longTime, day, second));
  }
  return plays;
}

std::string TwoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

constexpr const char* kMarker = ".tq8-sample-station";

// Keeps an earlier station from mixing with the new one, and never removes what this tool did not write.
void PrepareOutput(const fs::path& out, bool replace) {
  const bool present = fs::exists(out / "TQ8") || fs::exists(out / "D");
  if (present) {
    if (!fs::exists(out / kMarker)) {
      throw std::runtime_error(out.string() +
                               " holds TQ8 or D but no sample station written by make_station");
    }
    if (!replace) throw std::runtime_error(out.string() + " already holds a sample station; pass --replace");
    fs::remove_all(out / "TQ8");
    fs::remove_all(out / "D");
  }
  fs::create_directories(out);
}

int Run(Options& o) {
  Day end = Today();
  if (!o.end.empty() && !ParseIsoDay(o.end, end))
    throw std::runtime_error("--end: not a YYYY-MM-DD date: " + o.end);

  const fs::path out(o.out);
  PrepareOutput(out, o.replace);
  const fs::path base = out / "TQ8";
  const fs::path drive = out / "D";
  std::ofstream(out / kMarker) << "seed " << o.seed << "\n";

  Rng rng(Mix(o.seed, 0x5354415449ull));
  const std::vector<Song> songs = Library(rng, o).Build();

  Writer sidecars;
  for (const Song& s : songs) {
    if (!s.hasSidecar) continue;
    WriteSidecar(sidecars, s);
    sidecars.Save(NativeOnD(drive, SidecarOf(s.path)));
  }
  Writer cards;
  WriteCardList(cards);
  cards.Save(base / "Cards.ini");

  // A few days without a log (the playout PC was off), never the last two.
  const int64_t last = DayNumber(end);
  const int64_t first = last - o.days + 1;
  std::set<int64_t> missing;
  const int gaps = o.days >= 10 ? std::max(1, o.days / 33) : 0;
  while (static_cast<int>(missing.size()) < gaps) {
    missing.insert(first + static_cast<int64_t>(rng.Below(static_cast<uint64_t>(o.days - 2))));
  }

  Scheduler scheduler(songs);
  Writer logs;
  int64_t plays = 0;
  for (int64_t n = first; n <= last; ++n) {
    if (missing.count(n)) continue;
    const Day day = FromDayNumber(n);
    plays += WriteDayLog(logs, scheduler, o, day);
    logs.Save(base / "Logs" / std::to_string(day.year) / TwoDigits(day.month) /
              (TwoDigits(day.day) + ".sng"));
  }
  const Day firstDay = FromDayNumber(first);
  char range[64];
  std::snprintf(range, sizeof range, "%04d-%02d-%02d..%04d-%02d-%02d", firstDay.year, firstDay.month,
                firstDay.day, end.year, end.month, end.day);
  std::cout << "make_station: " << o.days - gaps << " days (" << range << ", " << gaps << " missing), "
            << plays << " plays, " << songs.size() << " songs, " << sidecars.files() << " sidecars, "
            << (logs.bytes() + sidecars.bytes() + cards.bytes() + 1023) / 1024 << " KiB in " << out.string()
            << "\n";
  return 0;
}

bool ParsePlays(const std::string& text, int& lo, int& hi) {
  const size_t dash = text.find('-');
  try {
    size_t used = 0;
    lo = std::stoi(text.substr(0, dash), &used);
    if (used != (dash == std::string::npos ? text.size() : dash)) return false;
    hi = lo;
    if (dash != std::string::npos) {
      hi = std::stoi(text.substr(dash + 1), &used);
      if (used != text.size() - dash - 1) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return lo >= 1 && lo <= hi && hi <= 20000;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"Writes a sample Talvora 8 station: day logs, song sidecars and the card list."};
  app.name("make_station");
  app.add_option("--out", o.out, "Folder to write into: DIR/TQ8 is the base directory, DIR/D drive D:")
      ->required();
  app.add_option("--seed", o.seed, "Seed of the station's randomness")->capture_default_str();
  app.add_option("--end", o.end, "Last day with a day log, YYYY-MM-DD (default: today)");
  app.add_option("--days", o.days, "Number of days up to --end")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  app.add_option("--plays-per-day", o.playsPerDay, "Plays a day: MIN-MAX or N")->capture_default_str();
  app.add_option("--songs", o.songs, "Distinct audio files")
      ->check(CLI::Range(10, 1000000))
      ->capture_default_str();
  app.add_option("--no-sidecar-share", o.noSidecarShare, "Share of audio files without a sidecar")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--report-share", o.reportShare, "Share of sidecars with Report=1")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--unknown-producer-share", o.unknownProducerShare,
                 "Share of songs whose producer is \"Unknown\" with an Origin to fill it from")
      ->check(CLI::Range(0.0, 0.9))
      ->capture_default_str();
  app.add_option("--odd-share", o.oddShare,
                 "Share of sidecars spelt as the system's functions still read them: quoted texts with "
                 "blanks or quotes inside, other blanks, UTF-8 with a byte-order mark, a Report line without =")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--short-date", o.shortDate, "Short date picture of the play times")->capture_default_str();
  app.add_option("--long-time", o.longTime, "Long time picture of the play times")->capture_default_str();
  app.add_flag("--replace", o.replace, "Replace a sample station written earlier into the same folder");
  try {
    app.parse(argc, argv);
    if (!ParsePlays(o.playsPerDay, o.playsMin, o.playsMax)) {
      throw CLI::ValidationError("--plays-per-day", "expected MIN-MAX or N (1..20000), got " + o.playsPerDay);
    }
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  try {
    return Run(o);
  } catch (const std::exception& e) {
    std::cerr << "make_station: " << e.what() << '\n';
    return 1;
  }
}
