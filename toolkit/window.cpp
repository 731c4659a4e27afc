#include "toolkit/window.h"

#include <stdexcept>

#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/graphics.h"
#include "toolkit/text.h"

namespace tq8::ui {

namespace {

// Marks every window this toolkit made with the object behind it. The user data slot alone proves
// nothing: a window of another maker may keep anything there.
constexpr wchar_t kOwnerProperty[] = L"tq8.ui.Window";

}  // namespace

Window::~Window() {
  DestroyNow();
}

void Window::DestroyNow() {
  if (hwnd_ && IsWindow(hwnd_) && GetPropW(hwnd_, kOwnerProperty) == this) {
    RemovePropW(hwnd_, kOwnerProperty);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

void Window::RegisterClassOnce(const wchar_t* className, UINT classStyle, HCURSOR cursor) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(instance, className, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = classStyle;
  wc.lpfnWndProc = &Window::Procedure;
  wc.hInstance = instance;
  wc.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  TQ8_CHECK_WIN32(RegisterClassExW(&wc), "RegisterClassExW");
}

namespace {

HWND CreateChecked(const wchar_t* className, DWORD exStyle, DWORD style, std::wstring_view text,
                   const RECT& r, HWND parent, void* createParam) {
  const std::wstring caption(text);
  const HWND hwnd =
      CreateWindowExW(exStyle, className, caption.c_str(), style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), createParam);
  TQ8_CHECK_WIN32(hwnd, "CreateWindowExW");
  return hwnd;
}

}  // namespace

void Window::CreateOwn(const wchar_t* className, DWORD exStyle, DWORD style, std::wstring_view text,
                       const RECT& r, HWND parent) {
  hwnd_ = CreateChecked(className, exStyle, style, text, r, parent, this);
}

void Window::CreateSystem(const wchar_t* className, DWORD exStyle, DWORD style, std::wstring_view text,
                          const RECT& r, HWND parent) {
  hwnd_ = CreateChecked(className, exStyle, style, text, r, parent, nullptr);
  SetPropW(hwnd_, kOwnerProperty, this);
}

bool Window::HandlePaintMessage(UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT* result,
                                bool buffered) {
  *result = 0;
  switch (msg) {
    case WM_PAINT: {
      const PaintScope scope(hwnd_);
      if (!buffered) {
        paint(scope.dc());
        return true;
      }
      RECT client{};
      GetClientRect(hwnd_, &client);
      PaintBuffered(scope.dc(), client, [&paint](HDC target, const RECT&) { paint(target); });
      return true;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wp));
      return true;
    case WM_ERASEBKGND:
      *result = 1;  // the painting covers the whole client area
      return true;
    default:
      return false;
  }
}

bool Window::SetHandCursor(LPARAM lp) {
  if (LOWORD(lp) != HTCLIENT) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  return Default(msg, wp, lp);
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT Window::Default(UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Window::OnUncaught(const std::exception& error) {
  MessageBoxW(nullptr, Application::ErrorBoxText(error).c_str(), nullptr, MB_OK | MB_ICONSTOP);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetPropW(hwnd, kOwnerProperty, self);
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = 0;
  try {
    result = self->HandleMessage(msg, wp, lp);
  } catch (const std::exception& error) {
    self->OnUncaught(error);
  } catch (...) {
    self->OnUncaught(Application::UnexpectedError());
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    RemovePropW(hwnd, kOwnerProperty);
    self->hwnd_ = nullptr;
  }
  return result;
}

Application& Control::application() const {
  return parent_->application();
}

void Control::SetVisible(bool visible) {
  // Not ShowWindow: showing a child that way may raise it above the siblings it lies under.
  if (hwnd())
    SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

bool Control::Visible() const {
  return hwnd() && (GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetEnabled(bool enabled) {
  if (hwnd()) EnableWindow(hwnd(), enabled);
}

bool Control::Enabled() const {
  return hwnd() && IsWindowEnabled(hwnd());
}

void Control::Repaint() {
  if (hwnd())
    RedrawWindow(hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

RECT Control::BoundsPx() const {
  RECT r{};
  if (!hwnd()) return r;
  GetWindowRect(hwnd(), &r);
  MapWindowPoints(nullptr, GetParent(hwnd()), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Control* Control::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return dynamic_cast<Control*>(static_cast<Window*>(GetPropW(hwnd, kOwnerProperty)));
}

void Control::OnUncaught(const std::exception& error) {
  application().ShowError(error);
}

void Control::Attach(Container& parent, HFONT font) {
  parent_ = &parent;
  if (font) SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Control::Raise(const Handler& handler) {
  if (handler) application().Dispatch(handler);
}

void Container::SetBackground(COLORREF colour) {
  background_ = Brush(colour);
}

void Container::SetChildFont(const FontDesc& desc) {
  font_ = Font(desc);
}

void Container::PaintBackground(HDC dc) {
  RECT r{};
  GetClientRect(ContainerHandle(), &r);
  FillRect(dc, &r, BackgroundBrush());
}

bool Container::RouteChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_COMMAND: {
      Control* child = Control::FromHandle(reinterpret_cast<HWND>(lp));
      if (!lp || !child) return false;
      child->OnCommand(HIWORD(wp));
      *result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lp);
      Control* child = Control::FromHandle(header->hwndFrom);
      if (!child) return false;
      *result = child->OnNotify(header);
      return true;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      Control* child = Control::FromHandle(item->hwndItem);
      if (!child || !child->OnDrawItem(item)) return false;
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      Control* child = Control::FromHandle(reinterpret_cast<HWND>(lp));
      HBRUSH brush = child ? child->OnControlColour(reinterpret_cast<HDC>(wp)) : nullptr;
      if (!brush) {
        SetBkColor(reinterpret_cast<HDC>(wp), Background());
        brush = BackgroundBrush();
      }
      *result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      Control* child = Control::FromHandle(reinterpret_cast<HWND>(lp));
      HBRUSH brush = child ? child->OnControlColour(reinterpret_cast<HDC>(wp)) : nullptr;
      if (!brush) return false;
      *result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tq8::ui
