// The program's application object: its title, the message loop, the one dispatch point of every
// event handler, and the message boxes captioned with the title.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

  // Runs a handler; an escaping std::exception is shown in the error box and the program goes on.
  void Dispatch(const std::function<void()>& handler) noexcept;

  // A plain message box, one OK button, the title as caption.
  void ShowMessage(std::string_view utf8Text);
  // The error box: stop icon, the title as caption, the error's text (ANSI code page) with a full
  // stop appended unless it already ends with one.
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

}  // namespace tq8::ui
