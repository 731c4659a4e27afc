// The program's application object: its title, the message loop, the one dispatch point of every
// event handler, and the message boxes captioned with the title.
#pragma once

#include <windows.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"

namespace tq8::ui {

class Form;

class Application {
 public:
  // Initialises the common controls (throws on failure).
  explicit Application(std::string_view titleUtf8);
  ~Application();  // drains the thread's queue, so a WM_QUIT left behind reaches no later loop
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const std::wstring& Title() const { return title_; }
  void SetTitle(std::string_view titleUtf8);

  // The first form created is the main form: closing it ends the loop.
  void AddForm(Form& form);
  void RemoveForm(Form& form);
  Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

  // Shows the main form and runs the loop until it closes; returns the exit code.
  int Run();
  // Handles every message already waiting, then returns (from inside a handler too).
  void ProcessMessages();
  // Whether a key or mouse-button message waits in this thread's queue: a queue-status check, far
  // cheaper than a pump.
  static bool InputWaiting();
  // True once the main form has closed (WM_QUIT was taken from the queue).
  bool Terminated() const { return terminated_; }

  // Runs a handler; an escaping error is shown in the error box and the program goes on.
  void Dispatch(const std::function<void()>& handler) noexcept;
  // What the error box says of an error that is no std::exception.
  static WordedError UnexpectedError();

  // While a ModalScope lives, every form of the program but the one that owns the dialog takes no
  // input, as while the form toolkit shows a modal dialog: no click can start a check, a run or a
  // move between windows under it. The owner is left to the dialog, which disables it itself. A form
  // that was already disabled stays so; scopes nest.
  class ModalScope {
   public:
    ModalScope(Application& app, HWND owner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    std::vector<HWND> disabled_;
  };

  // A message box, one OK button, the title as caption; icon is one of the MB_ICON... values, or 0
  // for a plain box.
  void ShowMessage(std::string_view utf8Text, UINT icon = 0);
  // The error box: stop icon, the title as caption, the error's text with a full stop appended unless
  // it already ends with one: a file error in Czech (the system's reason in the system's language), any
  // other error's text as the ANSI code page gives it.
  void ShowError(const std::exception& error);
  static std::wstring ErrorBoxText(const std::exception& error);

  // The message box used by ShowMessage and ShowError; tests replace it to read what would be shown.
  using MessageBoxFunction =
      std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
  void SetMessageBox(MessageBoxFunction box) { messageBox_ = std::move(box); }

 private:
  bool TranslateForForms(MSG& msg);
  HWND ActiveOwner() const;

  std::wstring title_;
  std::vector<Form*> forms_;
  bool terminated_ = false;
  int exitCode_ = 0;
  MessageBoxFunction messageBox_;
};

// Lets pending messages through from inside a long handler at far fewer points than it offers: once
// interval of the clock has passed since the last pass, or when a key or a mouse button waits. Under
// Wine a pass with nothing waiting costs about what a play record does, and so does the check for
// waiting input, which is therefore made at most once per inputInterval.
class ThrottledPump {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Duration = std::chrono::steady_clock::duration;

  explicit ThrottledPump(Application& app) : app_(app) {}

  // Intervals of zero make every call a pass.
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  Duration interval = std::chrono::milliseconds(10);
  Duration inputInterval = std::chrono::milliseconds(1);

  // True when this call is a pass; before it lets the messages through, beforePass runs.
  bool operator()(const std::function<void()>& beforePass = {});

 private:
  Application& app_;
  std::chrono::steady_clock::time_point passedAt_ = std::chrono::steady_clock::time_point::min();
  std::chrono::steady_clock::time_point inputCheckedAt_ = std::chrono::steady_clock::time_point::min();
};

}  // namespace tq8::ui
