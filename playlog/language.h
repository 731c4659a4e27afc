// The languages the program speaks and the shape of its text tables: each table holds one text per
// id for every language, its words in UTF-8 with {1} to {9} where values go in. A table lists its
// ids in their order; the compiler refuses a table that leaves one out or mixes them up.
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

template <typename Id>
struct TextRow {
  Id id;
  std::string_view words;
};

// Every id of an enum that ends with kCount, in order, once.
template <typename Id, std::size_t N>
constexpr bool EveryIdInOrder(const std::array<TextRow<Id>, N>& rows) {
  if (N != static_cast<std::size_t>(Id::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].id) != i || rows[i].words.empty()) return false;
  }
  return true;
}

// One table per language, both checked when the table is defined.
template <typename Id>
struct TextTables {
  static constexpr std::size_t kSize = static_cast<std::size_t>(Id::kCount);
  std::array<TextRow<Id>, kSize> english;
  std::array<TextRow<Id>, kSize> czech;

  constexpr std::string_view Words(Language language, Id id) const {
    const std::size_t i = static_cast<std::size_t>(id);
    return language == Language::kCzech ? czech[i].words : english[i].words;
  }
};

// words with each {k} replaced by the k-th value (from 1); a {k} without its value stays as it is.
std::string FillIn(std::string_view words, std::initializer_list<std::string_view> values);

// The count and its noun in the language's number: forms are "one|more" in English ("1 day",
// "3 days") and "one|few|many" in Czech ("1 den", "3 dny", "5 dnů").
std::string Counted(Language language, int64_t n, std::string_view forms);

}  // namespace tq8
