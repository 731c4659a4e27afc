// The day's CSV text: semicolon-separated lines, 8-bit text as read, no byte-order mark.
// Lines are returned without their end; the caller ends every line with kCsvLineEnd.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tq8 {

struct DayRow;

inline constexpr std::string_view kCsvLineEnd = "\r\n";

// A value as one field: in double quotes, inner quotes doubled, when it holds ";" or a double
// quote (otherwise it would split its line or confuse a reader); every other value as it stands.
std::string CsvField(std::string_view value);

// The fields quoted as needed and joined by ";".
std::string CsvLine(std::initializer_list<std::string_view> fields);
// The same appended to out.
void AppendCsvLine(std::string& out, std::initializer_list<std::string_view> fields);

// "Date:;Time:;Interpret:;Song:;Album:;Length:;Karta:;FileName:"
std::string CsvHeaderLine();

// One row of the day list: the loaded date (already in the regional short date format), then the
// row's time, artist, song, album, length, card and path.
std::string CsvDayLine(std::string_view date, const DayRow& row);

}  // namespace tq8
