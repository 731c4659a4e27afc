// The main window's day list and CSV button: the calendar, the list of the day's plays, the count
// label, the please-wait label and the CSV buffer, and the day load that fills them. The main window
// owns it and lays it on itself.
#pragma once

#include <optional>
#include <vector>

#include "daily/czech_text.h"
#include "daily/day_load.h"
#include "playlog/sidecar_cache.h"
#include "playlog/station.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class DayList {
 public:
  // station.baseDir is read at every load: the main window settles it after creating the controls.
  explicit DayList(const Station& station) : station_(station) {}
  DayList(const DayList&) = delete;
  DayList& operator=(const DayList&) = delete;

  // Creates the controls on form, whose caption shows the loaded day log's path.
  void Create(ui::Form& form);

  ui::GroupBox GroupBox1;          // the frame of the calendar, the list and the labels
  ui::MonthCalendar datumek;       // the day to list
  ui::ReportList report;           // the day's plays
  ui::Label pocet;                 // the number of listed plays
  ui::Label Label3;                // please-wait notice, under the list while it is hidden
  ui::LineBuffer Memo1;            // the day's CSV, which the CSV button saves
  ui::Label souhrn;                // the day's plays, reportable plays and their length, under the list
  ui::Label nedostupne;            // the roots the day's plays name that cannot be reached
  ui::ColorButton SRColorButton1;  // "Export do CSV"
  ui::FileDialog SaveDialog1{ui::FileDialog::Kind::kSave};  // where the CSV goes

  void datumekClick();
  void SRColorButton1Click();
  // Sorts the rows by the column, or the other way at a second click; a load shows them in the day
  // log's order again. The CSV keeps the day log's order.
  void reportColumnClick(int column);
  // The load's row shown at a place of the list.
  const DayRow& ShownRow(int row) const;

  // The height in device pixels the list can give up on a screen too low for the window: down to
  // the lowest of the group box's other controls, with a margin.
  int ListSpare() const;
  // Makes the list and its group box lower by height device pixels (at most ListSpare()).
  void ShortenList(int height);

  // The rows and counts of the last day load, which the list shows.
  const DayLoad& LastLoad() const { return lastLoad_; }

 private:
  const Station& station_;
  ui::Form* form_ = nullptr;
  DayLoad lastLoad_;
  ColumnSort sort_;
  std::vector<size_t> order_;  // the load's rows as the list shows them; empty in the day log's order
  // The sidecars read by the loads so far, each looked at again by its stamp once per load: going
  // back to a day costs a metadata call per sidecar, not a read.
  std::optional<SidecarCache> sidecars_;
};

}  // namespace tq8
