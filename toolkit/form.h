// A top-level window of the program. Closing the main form ends the program; closing any other
// form only hides it, so its controls keep their contents.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "toolkit/graphics.h"
#include "toolkit/window.h"

namespace tq8::ui {

enum class BorderStyle {
  kDialog,    // fixed dialog frame
  kSingle,    // single fixed border
  kSizeable,  // resizable frame
};

struct BorderIcons {
  bool systemMenu = true;  // the system menu and the close box
  bool minimize = false;
  bool maximize = false;
};

struct FormArgs {
  std::string caption{};  // UTF-8
  BorderStyle border = BorderStyle::kSizeable;
  BorderIcons icons{};
  int width = 400;  // 96-dpi pixels
  int height = 300;
  bool clientSize = true;  // width and height are the client area's; otherwise the outer size
  COLORREF background = RGB(212, 208, 200);
  FontDesc font{L"MS Sans Serif", 11, false, false, false, DEFAULT_CHARSET, RGB(0, 0, 0)};
  HICON icon = nullptr;  // not owned
};

class Form : public Component, public Window, public Container {
 public:
  explicit Form(Application& app);
  ~Form() override;

  // Creates the window hidden and centred in the work area of its monitor.
  void CreateForm(const FormArgs& args);
  // The work area (the screen less the task bar and other docked bars) of the monitor the window is
  // on, in device pixels.
  RECT WorkArea() const;
  // Puts the window into its work area: centred where it fits, from the work area's top left corner
  // where it does not, so that its caption can always be reached.
  void PlaceInWorkArea();

  // Shows the form and brings it to the front; OnShow runs when it was hidden, and the focus goes to
  // its first control in Tab order, its mark shown. A form that opens is painted whole at once.
  void Show();
  void Hide();
  // Paints now whatever of the window and its controls waits to be painted, without letting any
  // other message through: a window shown by a long handler is whole on the screen before it works.
  void PaintNow();
  // The main form is destroyed (which ends the loop); any other form is hidden.
  void Close();
  bool Visible() const;
  bool IsMainForm() const;

  void SetCaption(std::string_view utf8);
  void SetCaptionAnsi(std::string_view ansi);
  std::wstring Caption() const;

  // Runs on every showing, before the form appears.
  Handler OnShow;
  // Enter and Esc as the message loop's dialog handling hands them to the form. Enter on a focused
  // control that acts on it (a coloured button clicks) goes there; any other Enter runs OnEnterKey
  // with the focused control (the form when the focus is on no control of the toolkit).
  // Esc runs OnEscapeKey.
  std::function<void(Component& focused)> OnEnterKey;
  Handler OnEscapeKey;
  // Runs instead of Close when the frame closes the window (Alt+F4, the close box).
  Handler OnFrameClose;

  HWND ContainerHandle() const override { return hwnd(); }
  Application& application() const override { return app_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnUncaught(const std::exception& error) override;

 private:
  void OnDialogKey(WORD id);

  Application& app_;
  bool groundUnderControls_ = false;  // while the window opens: its ground is painted under its controls
};

// Puts the controls, all children of one parent, one after the other in the parent's Tab order
// (which is their z-order), behind the first of them.
void SetTabOrder(std::initializer_list<const Control*> controls);

}  // namespace tq8::ui
