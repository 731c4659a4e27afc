// The one station value both faces hand down: where the playout installation is, how its files are
// reached, the regional pictures its day logs were written with, and the clock that says "today".
#pragma once

#include <functional>
#include <string>

#include "playlog/calendar.h"
#include "playlog/file_system.h"
#include "playlog/regional.h"

namespace tq8 {

struct Station {
  std::string baseDir;  // ends with its separator
  FileSystem fs;
  RegionalSettings regional;
  std::function<DateTime()> clock;  // empty: the local wall clock

  // The station's now: its clock's, or the local wall clock when it has none.
  DateTime Now() const;
};

}  // namespace tq8
