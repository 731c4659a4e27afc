#include "playlog/language.h"

#include <vector>

namespace tq8 {

std::optional<Language> LanguageNamed(std::string_view name) {
  if (name == "en") return Language::kEnglish;
  if (name == "cs") return Language::kCzech;
  return std::nullopt;
}

std::string FillIn(std::string_view words, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(words.size() + 32);
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == '{' && i + 2 < words.size() && words[i + 1] >= '1' && words[i + 1] <= '9' &&
        words[i + 2] == '}') {
      const size_t k = static_cast<size_t>(words[i + 1] - '1');
      if (k < values.size()) {
        text += *(values.begin() + k);
        i += 2;
        continue;
      }
    }
    text += words[i];
  }
  return text;
}

std::string Counted(Language language, int64_t n, std::string_view forms) {
  std::vector<std::string_view> form;
  for (size_t start = 0;;) {
    const size_t bar = forms.find('|', start);
    form.push_back(forms.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  size_t which = n == 1 ? 0 : 1;
  if (language == Language::kCzech && !(n >= 2 && n <= 4) && n != 1) which = 2;
  if (which >= form.size()) which = form.size() - 1;
  return NumberText(language, n) + " " + std::string(form[which]);
}

std::string NumberText(Language language, int64_t n) {
  std::string digits = std::to_string(n);
  if (language != Language::kCzech) return digits;
  // Czech groups thousands with a no-break space (also in Windows-1250, where the texts may go).
  const size_t start = digits.front() == '-' ? 1 : 0;
  for (size_t at = digits.size(); at > start + 3;) {
    at -= 3;
    digits.insert(at, "\u00a0");
  }
  return digits;
}

}  // namespace tq8
