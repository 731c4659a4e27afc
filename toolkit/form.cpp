#include "toolkit/form.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/text.h"

namespace tq8::ui {
namespace {

constexpr wchar_t kFormClass[] = L"tq8.Form";

struct FrameStyle {
  DWORD style;
  DWORD exStyle;
};

FrameStyle StyleOf(const FormArgs& args) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  switch (args.border) {
    case BorderStyle::kDialog:
      ex |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case BorderStyle::kSingle:
      ex |= WS_EX_WINDOWEDGE;
      break;
    case BorderStyle::kSizeable:
      style |= WS_THICKFRAME;
      ex |= WS_EX_WINDOWEDGE;
      break;
  }
  if (args.icons.systemMenu) {
    style |= WS_SYSMENU;
    if (args.icons.minimize) style |= WS_MINIMIZEBOX;
    if (args.icons.maximize) style |= WS_MAXIMIZEBOX;
  }
  return {style, ex};
}

}  // namespace

Form::Form(Application& app) : app_(app) {}

Form::~Form() {
  app_.RemoveForm(*this);
  DestroyNow();
}

void Form::CreateForm(const FormArgs& args) {
  RegisterClassOnce(kFormClass);
  SetBackground(args.background);
  SetChildFont(args.font);
  const FrameStyle frame = StyleOf(args);
  RECT r{0, 0, Scale(args.width), Scale(args.height)};
  if (args.clientSize) AdjustWindowRectEx(&r, frame.style, FALSE, frame.exStyle);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  app_.AddForm(*this);
  CreateOwn(kFormClass, frame.exStyle, frame.style, FromUtf8(args.caption), RECT{0, 0, w, h}, nullptr);
  if (args.icon) {
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(args.icon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(args.icon));
  }
  if (args.clientSize) {
    // The frame may take a different size than AdjustWindowRectEx said (a caption wrapped by
    // the system, a theme); correct by the difference so the client area is exact.
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int dw = Scale(args.width) - client.right;
    const int dh = Scale(args.height) - client.bottom;
    if (dw || dh)
      SetWindowPos(hwnd(), nullptr, 0, 0, w + dw, h + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceInWorkArea();
}

RECT Form::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor)) return monitor.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

void Form::PlaceInWorkArea() {
  if (!hwnd()) return;
  RECT window{};
  GetWindowRect(hwnd(), &window);
  const RECT work = WorkArea();
  const auto start = [](LONG from, LONG to, LONG size) {
    return from + std::max<LONG>(0, (to - from - size) / 2);
  };
  SetWindowPos(hwnd(), nullptr, start(work.left, work.right, window.right - window.left),
               start(work.top, work.bottom, window.bottom - window.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show() {
  if (!hwnd()) return;
  const bool opens = !IsWindowVisible(hwnd());
  if (opens) {
    // The showing erases the window at once; that erase covers the controls too, so that none is
    // black on the screen until it is painted, right after.
    groundUnderControls_ = true;
    ShowWindow(hwnd(), SW_SHOW);
    groundUnderControls_ = false;
    PaintNow();
  }
  SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd());
  if (!opens) return;
  // A window that opens takes the keyboard at its first control in Tab order (which is reading
  // order), and shows the focus mark from the start rather than after the first key.
  if (const HWND first = GetNextDlgTabItem(hwnd(), nullptr, FALSE)) SetFocus(first);
  SendMessageW(hwnd(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void Form::PaintNow() {
  if (!hwnd()) return;
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  // Under Wine what is painted reaches the screen when the thread looks at its queue (or 50 ms after
  // it last did): a look for a message that is never posted puts it there, and lets no input through.
  static const UINT kNeverPosted = RegisterWindowMessageW(L"tq8.NeverPosted");
  MSG none;
  PeekMessageW(&none, hwnd(), kNeverPosted, kNeverPosted, PM_NOREMOVE | PM_NOYIELD);
}

void Form::Hide() {
  if (hwnd()) ShowWindow(hwnd(), SW_HIDE);
}

void Form::Close() {
  if (IsMainForm())
    DestroyNow();
  else
    Hide();
}

bool Form::Visible() const {
  return hwnd() && IsWindowVisible(hwnd());
}

bool Form::IsMainForm() const {
  return app_.MainForm() == this;
}

void Form::SetCaption(std::string_view utf8) {
  SetWindowTextW(hwnd(), FromUtf8(utf8).c_str());
}

void Form::SetCaptionAnsi(std::string_view ansi) {
  SetWindowTextW(hwnd(), FromAnsi(ansi).c_str());
}

std::wstring Form::Caption() const {
  return WindowText(hwnd());
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (RouteChildMessage(msg, wp, lp, &result)) return result;
  switch (msg) {
    case WM_ERASEBKGND:
      if (groundUnderControls_) {
        // A device context of its own, which does not leave the controls out.
        HDC whole = GetDCEx(hwnd(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
        PaintBackground(whole);
        ReleaseDC(hwnd(), whole);
      } else {
        PaintBackground(reinterpret_cast<HDC>(wp));
      }
      return 1;
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SHOWWINDOW:
      if (wp && lp == 0 && OnShow) app_.Dispatch(OnShow);
      return 0;
    case WM_COMMAND:
      // What the dialog handling sends for Enter and Esc: IDOK or IDCANCEL, from no control.
      if (lp == 0 && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        OnDialogKey(LOWORD(wp));
        return 0;
      }
      return Default(msg, wp, lp);
    case WM_CLOSE:
      app_.Dispatch(OnFrameClose ? OnFrameClose : Handler([this] { Close(); }));
      return 0;
    case WM_DESTROY:
      if (IsMainForm()) PostQuitMessage(0);
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

void Form::OnDialogKey(WORD id) {
  const HWND focus = GetFocus();
  Control* control = focus && IsChild(hwnd(), focus) ? Control::FromHandle(focus) : nullptr;
  if (id == IDCANCEL) {
    if (OnEscapeKey) app_.Dispatch(OnEscapeKey);
    return;
  }
  if (control && control->OnEnterKey()) return;
  if (!OnEnterKey) return;
  Component& sender = control ? static_cast<Component&>(*control) : *this;
  app_.Dispatch([this, &sender] { OnEnterKey(sender); });
}

void SetTabOrder(std::initializer_list<const Control*> controls) {
  const Control* previous = nullptr;
  for (const Control* c : controls) {
    if (previous)
      SetWindowPos(c->hwnd(), previous->hwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = c;
  }
}

void Form::OnUncaught(const std::exception& error) {
  app_.ShowError(error);
}

}  // namespace tq8::ui
