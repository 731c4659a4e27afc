// The window base of every form and control: a static window procedure that takes `this` from
// lpCreateParams and forwards to a virtual HandleMessage; containers (forms, group boxes) route the
// notifications of their child controls back to the control objects.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/graphics.h"

namespace tq8::ui {

class Application;
class Container;

// Anything that raises events: controls, timers, forms.
class Component {
 public:
  virtual ~Component() = default;
};

// What a control or form runs on one of its events.
using Handler = std::function<void()>;

// The window's text (caption) as the system holds it.
std::wstring WindowText(HWND hwnd);

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }

 protected:
  // Registers one of our own window classes, once per class name; throws on failure.
  static void RegisterClassOnce(const wchar_t* className, UINT classStyle = CS_HREDRAW | CS_VREDRAW,
                                HCURSOR cursor = nullptr);

  // A window of one of our classes: its messages reach HandleMessage.
  void CreateOwn(const wchar_t* className, DWORD exStyle, DWORD style, std::wstring_view text, const RECT& r,
                 HWND parent);
  // A window of a system class (edit, button, list view ...): messages go to the system procedure.
  void CreateSystem(const wchar_t* className, DWORD exStyle, DWORD style, std::wstring_view text,
                    const RECT& r, HWND parent);

  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // For a window that paints its whole client area with one function: answers WM_PAINT (through a
  // bitmap of the client area when buffered, so that layers do not flicker), WM_PRINTCLIENT and
  // WM_ERASEBKGND, setting *result. False for any other message.
  bool HandlePaintMessage(UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT* result,
                          bool buffered = false);
  // The hand cursor over the client area, as WM_SETCURSOR's answer; false elsewhere.
  static bool SetHandCursor(LPARAM lp);
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);
  // An error that escaped HandleMessage; it must not cross the system's window procedure.
  virtual void OnUncaught(const std::exception& error);

  void DestroyNow();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

// A child window wrapped by the toolkit. Its container calls the On* hooks for the messages the
// child sends to its parent.
class Control : public Component, public Window {
 public:
  Container& parent() const { return *parent_; }
  Application& application() const;

  void SetVisible(bool visible);
  bool Visible() const;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void SetEnabled(bool enabled);
  bool Enabled() const;
  // Invalidates the control and its children and paints them at once (no messages are pumped).
  void Repaint();
  // Current place within the parent, in device pixels.
  RECT BoundsPx() const;

  // Hooks called by the container.
  virtual void OnCommand(WORD /*code*/) {}
  virtual LRESULT OnNotify(NMHDR* /*header*/) { return 0; }
  virtual bool OnDrawItem(DRAWITEMSTRUCT* /*item*/) { return false; }
  // Enter on the focused control, handed on by its form; true when the control acted on it.
  virtual bool OnEnterKey() { return false; }
  // Colours of system static/edit/button children; null leaves the system's colours.
  virtual HBRUSH OnControlColour(HDC /*dc*/) { return nullptr; }

  // The control object that owns hwnd, or null for windows not made by the toolkit.
  static Control* FromHandle(HWND hwnd);

 protected:
  void OnUncaught(const std::exception& error) override;
  // Called after creation: remembers the parent, tags hwnd, sets the font.
  void Attach(Container& parent, HFONT font);
  // Runs a handler through the application's dispatch point (errors go to the error box).
  void Raise(const Handler& handler);

 private:
  Container* parent_ = nullptr;
};

// What forms and group boxes share: a background colour, a font their children take by default,
// and the routing of child notifications.
class Container {
 public:
  virtual ~Container() = default;

  virtual HWND ContainerHandle() const = 0;
  virtual Application& application() const = 0;

  COLORREF Background() const { return background_.colour(); }
  HBRUSH BackgroundBrush() const { return background_.get(); }
  const FontDesc& ChildFont() const { return font_.desc(); }
  HFONT ChildFontHandle() const { return font_.get(); }

 protected:
  void SetBackground(COLORREF colour);
  void SetChildFont(const FontDesc& desc);
  // Routes WM_COMMAND, WM_NOTIFY, WM_DRAWITEM and WM_CTLCOLOR* to the child's control object.
  // Returns true with *result set when the message was a child's.
  bool RouteChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  void PaintBackground(HDC dc);

 private:
  Brush background_{GetSysColor(COLOR_BTNFACE)};
  Font font_{FontDesc{}};
};

}  // namespace tq8::ui
