// The export window: the range of the rights-society report, the output file and the run's buttons.
#pragma once

#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TForm2 : public ui::Form {
 public:
  explicit TForm2(Reporter& reporter);

  // Creates the window hidden, with its controls.
  void Create();

  ui::ColorButton ZavriBut;

  void FormShow(ui::Component& sender);
  void ZavriButClick(ui::Component& sender);

  Reporter& reporter() const { return reporter_; }

 private:
  void CreateControls();

  Reporter& reporter_;
};

}  // namespace tq8
