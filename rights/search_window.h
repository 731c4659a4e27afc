// The search window: every play of a range whose performer, song or album holds a text, found
// through the report's day loop; a double-click on a play opens its day in the main window, and
// "Export do CSV" saves the found plays as the day CSV holds rows.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "daily/czech_text.h"
#include "playlog/station.h"
#include "rights/play_search.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class TSearchForm : public ui::Form {
 public:
  TSearchForm(ui::Application& app, const Station& station, ui::Navigation& navigation);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label Label1;           // "Interpret, song nebo album obsahuje:"
  ui::Edit hledany;           // the text to find
  ui::Label Label2;           // "Datum OD:"
  ui::Label Label3;           // "Datum DO:"
  ui::MonthCalendar datumod;  // the range's first day
  ui::MonthCalendar datumdo;  // the range's last day
  ui::ColorButton HledatBut;  // "Hledat"
  ui::Label stav;             // the day a search is reading, then what it found
  ui::ReportList nalezy;      // the found plays
  ui::ColorButton ExportBut;  // "Export do CSV"
  ui::ColorButton ZavriBut;   // "Zavřít"
  ui::FileDialog SaveDialog{ui::FileDialog::Kind::kSave};

  // The folder the save dialog starts in, asked at every save.
  std::function<std::wstring()> saveFolder;
  // How often a search lets messages through (ui::ThrottledPump).
  ui::ThrottledPump::Clock pumpClock = [] { return std::chrono::steady_clock::now(); };
  ui::ThrottledPump::Duration pumpInterval = std::chrono::milliseconds(10);
  ui::ThrottledPump::Duration inputCheckInterval = std::chrono::milliseconds(1);

  void FormShow();
  void HledatButClick();
  void nalezyDblClick(int row);
  void ExportButClick();
  void ZavriButClick();
  // Sorts the found plays by the column, or the other way at a second click; a search lists them in
  // date order again. The CSV keeps the date order.
  void nalezyColumnClick(int column);

  const PlaySearchResult& Result() const { return result_; }
  const PlaySearchRequest& Request() const { return request_; }
  bool Searching() const { return searching_; }

 private:
  void CreateControls();
  std::wstring Cell(int row, int column) const;
  const FoundPlay& ShownPlay(int row) const;
  // The buttons, the text box, the calendars and the main window take input, or none while a search
  // reads.
  void SetIdle(bool idle);

  const Station& station_;
  ui::Navigation& navigation_;
  PlaySearchRequest request_;
  PlaySearchResult result_;
  ColumnSort sort_;
  std::vector<size_t> order_;  // the found plays as the list shows them; empty in date order
  bool searching_ = false;
  bool searched_ = false;  // a search has filled the list: a showing keeps its range
};

}  // namespace tq8
