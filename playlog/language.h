// The languages the program speaks and the shape of its text tables: each table holds one row per id
// with the id's words in every language, UTF-8 with {1} to {9} where values go in. A table lists its
// ids in their order; the compiler refuses a table that leaves one out, mixes them up or lacks a
// language.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tq8 {

// The windows speak Czech; the command line speaks English unless asked for Czech.
enum class Language { kEnglish, kCzech };

// "en" or "cs"; nullopt for any other name.
std::optional<Language> LanguageNamed(std::string_view name);

// One text in every language.
template <typename Id>
struct TextRow {
  Id id;
  std::string_view english;
  std::string_view czech;
};

// Every id of an enum that ends with kCount, in order, once, with words in each language.
template <typename Id, std::size_t N>
constexpr bool EveryIdInOrder(const std::array<TextRow<Id>, N>& rows) {
  if (N != static_cast<std::size_t>(Id::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].id) != i || rows[i].english.empty() || rows[i].czech.empty())
      return false;
  }
  return true;
}

// One row per id, checked where the table is defined.
template <typename Id>
struct TextTable {
  static constexpr std::size_t kSize = static_cast<std::size_t>(Id::kCount);
  std::array<TextRow<Id>, kSize> rows;

  constexpr std::string_view Words(Language language, Id id) const {
    const TextRow<Id>& row = rows[static_cast<std::size_t>(id)];
    return language == Language::kCzech ? row.czech : row.english;
  }
};

// words with each {k} replaced by the k-th value (from 1); a {k} without its value stays as it is.
std::string FillIn(std::string_view words, std::initializer_list<std::string_view> values);

// The count (NumberText) and its noun in the language's number, UTF-8: forms are "one|more" in English ("1 day",
// "3 days") and "one|few|many" in Czech ("1 den", "3 dny", "5 dnů").
std::string Counted(Language language, int64_t n, std::string_view forms);
// A number as the language writes it: "2277" in English, "2 277" in Czech (a no-break space).
std::string NumberText(Language language, int64_t n);

}  // namespace tq8
