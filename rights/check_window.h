// The check window: what the check of a report range found, errors first, with the counts of each
// section above the list, the CSV of the findings and the way back. It shows a result; the export
// window runs the check.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "daily/czech_text.h"
#include "playlog/station.h"
#include "rights/check.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class TCheckForm : public ui::Form {
 public:
  TCheckForm(ui::Application& app, const Station& station);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label souhrn;           // errors and notes, or that nothing would distort the report
  ui::Label oddily;           // each section's number, title and count
  ui::BarStrip dny;           // the range, one bar a day
  ui::ReportList nalezy;      // the findings, errors first
  ui::ColorButton UlozitBut;  // "Uložit CSV…"
  ui::ColorButton ZavriBut;   // "Zavřít"
  ui::FileDialog SaveDialog{ui::FileDialog::Kind::kSave};

  // The folder the save dialog starts in, asked at every save.
  std::function<std::wstring()> saveFolder;

  // Fills the window with the check of request; ShowResult shows it.
  void SetResult(const CheckRequest& request, CheckResult result);
  // Shows the window with the focus on the findings, or on "Zavřít" when there are none.
  void ShowResult();

  void UlozitButClick();
  void ZavriButClick();
  // Sorts the findings by the column, or the other way at a second click; a new result lists them
  // errors first again. The CSV keeps that order.
  void nalezyColumnClick(int column);
  // Selects the first finding of the bar's day in the list as it is sorted, scrolled into view; none
  // for a day without findings.
  void dnyBarClick(int bar);

  const CheckResult& Result() const { return result_; }

 private:
  void CreateControls();
  std::wstring Cell(int row, int column) const;
  std::wstring BarTip(int bar) const;
  size_t ShownIndex(int row) const;

  const Station& station_;
  CheckRequest request_;
  CheckResult result_;
  struct Row {
    CheckSection section;
    const CheckItem* item;
  };
  std::vector<Row> rows_;  // errors first, then notes; each in section order
  ColumnSort sort_;
  std::vector<size_t> order_;  // rows_ as the list shows them; empty in rows_'s order
};

}  // namespace tq8
