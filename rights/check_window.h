// The check window: what the check of a report range found, errors first, with the counts of each
// section above the list, the CSV of the findings and the way back. It shows a result; the export
// window runs the check.
#pragma once

#include <vector>

#include "rights/check.h"
#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TCheckForm : public ui::Form {
 public:
  explicit TCheckForm(Reporter& reporter);

  // Creates the window hidden, with its controls.
  void Create();

  ui::Label souhrn;  // errors and notes, or that nothing would distort the report
  ui::Label oddily;  // each section's number, title and count
  ui::ReportList nalezy;
  ui::ColorButton UlozitBut;
  ui::ColorButton ZavriBut;
  ui::FileDialog SaveDialog{ui::FileDialog::Kind::kSave};

  // Fills the window with the check of request and shows it.
  void ShowResult(const CheckRequest& request, CheckResult result);

  void UlozitButClick(ui::Component& sender);
  void ZavriButClick(ui::Component& sender);

  const CheckResult& Result() const { return result_; }

 private:
  void CreateControls();
  std::wstring Cell(int row, int column) const;

  Reporter& reporter_;
  CheckRequest request_;
  CheckResult result_;
  struct Row {
    CheckSection section;
    const CheckItem* item;
  };
  std::vector<Row> rows_;  // errors first, then notes; each in section order
};

}  // namespace tq8
