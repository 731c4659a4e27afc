#include "app/reporter.h"

#include "app/form1.h"
#include "rights/check_window.h"
#include "rights/export_window.h"
#include "rights/progress_window.h"

namespace tq8 {

Reporter::Reporter(ui::Application& app, StartOptions options)
    : app_(app),
      options_(std::move(options)),
      regional_(options_.regional ? *options_.regional : RegionalSettings::FromSystem()) {}

// The forms go in reverse order of creation, the main form last.
Reporter::~Reporter() {
  checkForm_.reset();
  form3_.reset();
  form2_.reset();
  form1_.reset();
}

void Reporter::Create() {
  app_.SetTitle(kApplicationTitle);
  form1_ = std::make_unique<TForm1>(*this);
  form1_->Create();
  form2_ = std::make_unique<TForm2>(*this);
  form2_->Create();
  form3_ = std::make_unique<TForm3>(*this);
  form3_->Create();
  checkForm_ = std::make_unique<TCheckForm>(*this);
  checkForm_->Create();
}

int Reporter::Run() {
  return app_.Run();
}

}  // namespace tq8
