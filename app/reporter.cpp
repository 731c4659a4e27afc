#include "app/reporter.h"

#include "app/form1.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"
#include "rights/search_window.h"

namespace tq8 {

Reporter::Reporter(ui::Application& app, StartOptions options) : app_(app), options_(std::move(options)) {
  station_.regional = options_.regional ? *options_.regional : RegionalSettings::FromSystem();
  station_.clock = options_.now;
}

// The forms go in reverse order of creation, the main form last.
Reporter::~Reporter() {
  searchForm_.reset();
  checkForm_.reset();
  form3_.reset();
  form2_.reset();
  form1_.reset();
}

void Reporter::Create() {
  app_.SetTitle(kApplicationTitle);
  form1_ = std::make_unique<TForm1>(app_, options_, station_, *this);
  form1_->Create();
  form3_ = std::make_unique<TForm3>(app_, *this);
  checkForm_ = std::make_unique<TCheckForm>(app_, station_);
  form2_ = std::make_unique<TForm2>(app_, station_, *this, *form3_, *checkForm_);
  form2_->Create();
  form3_->Create();
  checkForm_->Create();
  // The check's CSV is offered where the day's CSV is.
  checkForm_->saveFolder = [this] { return form1_->dayList.SaveDialog1.initialDir; };
  searchForm_ = std::make_unique<TSearchForm>(app_, station_, *this);
  searchForm_->Create();
  searchForm_->saveFolder = checkForm_->saveFolder;
}

int Reporter::Run() {
  return app_.Run();
}

void Reporter::ShowMain() {
  form1_->Show();
}

// The search window goes with the main window: a search must not start under a report run.
void Reporter::ShowExport() {
  searchForm_->Close();
  form2_->Show();
}

void Reporter::ShowProgress() {
  form3_->Show();
}

void Reporter::CloseProgress() {
  form3_->Close();
}

void Reporter::ShowCheck() {
  checkForm_->ShowResult();
}

}  // namespace tq8

namespace tq8 {

void Reporter::ShowSearch() {
  searchForm_->Show();
}

void Reporter::ShowDay(const Date& day, int row) {
  DayList& list = form1_->dayList;
  list.datumek.SetDate(day);
  list.datumekClick();
  list.report.SelectRow(row);
  form1_->Show();
  SetFocus(list.report.hwnd());
}

void Reporter::EnableMain(bool enabled) {
  EnableWindow(form1_->hwnd(), enabled ? TRUE : FALSE);
}

}  // namespace tq8
