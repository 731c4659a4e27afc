// A single-line edit box, and the file-name box: an edit box with a browse button beside it that opens
// an open-file dialog and puts the chosen path into the box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/file_dialog.h"
#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct EditArgs {
  Rect bounds{};
  std::string text{};  // UTF-8
  std::optional<FontDesc> font{};
};

class Edit : public Control {
 public:
  void Create(Container& parent, const EditArgs& args);
  void SetText(std::string_view utf8);
  void SetTextWide(const std::wstring& text);
  std::wstring Text() const;
  std::string TextAnsi() const;

 private:
  Font font_;
};

class PushButton : public Control {
 public:
  void Create(Container& parent, const Rect& bounds, std::string_view captionUtf8);
  void Click();
  Handler OnClick;
  void OnCommand(WORD code) override;
};

struct FileNameBoxArgs {
  Rect bounds{};       // edit box and browse button together; the button is square at the right
  std::string text{};  // UTF-8
  std::optional<FontDesc> font{};
};

class FileNameBox {
 public:
  void Create(Container& parent, const FileNameBoxArgs& args);

  std::wstring Text() const { return edit.Text(); }
  std::string TextAnsi() const { return edit.TextAnsi(); }
  void SetText(std::string_view utf8) { edit.SetText(utf8); }
  void SetEnabled(bool enabled);

  // Opens the dialog; a chosen file's full path replaces the text, a cancel leaves it.
  void Browse();

  Edit edit;
  PushButton browseButton;
  FileDialog dialog{FileDialog::Kind::kOpen};
};

}  // namespace tq8::ui
