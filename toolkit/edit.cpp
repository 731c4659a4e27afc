#include "toolkit/edit.h"

#include "toolkit/form.h"
#include "toolkit/text.h"

namespace tq8::ui {

void Edit::Create(Container& parent, const EditArgs& args) {
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  CreateSystem(L"EDIT", WS_EX_CLIENTEDGE,
               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, FromUtf8(args.text),
               ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, font_.get());
}

void Edit::SetText(std::string_view utf8) {
  SetTextWide(FromUtf8(utf8));
}

void Edit::SetTextWide(const std::wstring& text) {
  SetWindowTextW(hwnd(), text.c_str());
}

std::wstring Edit::Text() const {
  return WindowText(hwnd());
}

std::string Edit::TextAnsi() const {
  return ToAnsi(Text());
}

void PushButton::Create(Container& parent, const Rect& bounds, std::string_view captionUtf8) {
  CreateSystem(L"BUTTON", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON,
               FromUtf8(captionUtf8), ScaleRect(bounds), parent.ContainerHandle());
  Attach(parent, parent.ChildFontHandle());
}

void PushButton::Click() {
  if (Enabled()) Raise(OnClick);
}

void PushButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) Raise(OnClick);
}

void FileNameBox::Create(Container& parent, const FileNameBoxArgs& args) {
  const int button = args.bounds.height;
  edit.Create(parent, EditArgs{Rect{args.bounds.left, args.bounds.top, args.bounds.width - button,
                                    args.bounds.height},
                               args.text, args.font});
  browseButton.Create(
      parent, Rect{args.bounds.left + args.bounds.width - button, args.bounds.top, button, button}, "...");
  browseButton.OnClick = [this] { Browse(); };
}

void FileNameBox::SetEnabled(bool enabled) {
  edit.SetEnabled(enabled);
  browseButton.SetEnabled(enabled);
}

void FileNameBox::Browse() {
  dialog.fileName = edit.Text();
  if (dialog.Execute(browseButton.application(), GetAncestor(edit.hwnd(), GA_ROOT)))
    edit.SetTextWide(dialog.fileName);
}

}  // namespace tq8::ui
