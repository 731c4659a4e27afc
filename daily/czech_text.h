// Windows-1250 text as a Czech reader compares it: letter case and accents aside for a search, in
// Czech alphabetical order for sorting; and the orders a list can be sorted in by a click on a
// column's header.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tq8 {

// Windows-1250 text with every letter in lower case and without its accents ("Růže" -> "ruze"), byte
// for byte, so that a folded text and its original have the same length.
std::string FoldedForSearch(std::string_view text);
// Whether text (Windows-1250, as read) holds folded (made by FoldedForSearch), letter case and
// accents aside. An empty folded text is in every text.
bool HoldsFolded(std::string_view text, std::string_view folded);

// Windows-1250 texts in Czech alphabetical order: letters by the alphabet "a b c č d e f g h ch i j k
// l m n o p q r ř s š t u v w x y z ž" (ch one letter after h); then the accents of á ď é ě í ň ó ť ú
// ů ý, which do not make letters of their own; then letter case, lower first; digits come before
// letters, and every other byte before digits, by its value. Negative, 0 or positive.
int CompareCzech(std::string_view a, std::string_view b);

// The rows 0 .. count-1 ordered by compare (negative: the first row goes first), the other way when
// descending; rows that compare equal keep their order.
std::vector<size_t> SortedRows(size_t count, const std::function<int(size_t, size_t)>& compare, bool descending);

// Which column a list is sorted by and which way: a click on a column sorts by it, a second click on
// the same column the other way. Column -1 is the list's own order.
struct ColumnSort {
  int column = -1;
  bool descending = false;

  void Clicked(int c) {
    descending = c == column && !descending;
    column = c;
  }
};

}  // namespace tq8
