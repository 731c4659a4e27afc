// The progress window of a report run.
#pragma once

#include "toolkit/toolkit.h"

namespace tq8 {

class Reporter;

class TForm3 : public ui::Form {
 public:
  explicit TForm3(Reporter& reporter);

  // Creates the window hidden, with its controls.
  void Create();

  Reporter& reporter() const { return reporter_; }

 private:
  void CreateControls();

  Reporter& reporter_;
};

}  // namespace tq8
