// How one window of the program brings up another. The program implements it over its windows, so
// that no window needs another's class to move the operator on.
#pragma once

#include "playlog/calendar.h"

namespace tq8::ui {

class Navigation {
 public:
  virtual ~Navigation() = default;

  virtual void ShowMain() = 0;
  virtual void ShowExport() = 0;
  // The progress window of a report run, and its closing when the run ends.
  virtual void ShowProgress() = 0;
  virtual void CloseProgress() = 0;
  // The check window, with the result the export window last gave it.
  virtual void ShowCheck() = 0;
  // The search window, as the last search left it.
  virtual void ShowSearch() = 0;
  // The main window with that day loaded and its row (from 0) selected.
  virtual void ShowDay(const Date& day, int row) = 0;
  // The main window takes input, or none while a search reads.
  virtual void EnableMain(bool enabled) = 0;
};

}  // namespace tq8::ui
