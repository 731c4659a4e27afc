#include "toolkit/application.h"

#include <commctrl.h>

#include <algorithm>

#include "playlog/file_error.h"
#include "playlog/messages.h"
#include "toolkit/error.h"
#include "toolkit/form.h"
#include "toolkit/text.h"

namespace tq8::ui {

Application::Application(std::string_view titleUtf8) : title_(FromUtf8(titleUtf8)) {
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof init;
  init.dwICC =
      ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
  TQ8_CHECK_WIN32(InitCommonControlsEx(&init), "InitCommonControlsEx");
  messageBox_ = [](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  };
}

Application::~Application() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void Application::SetTitle(std::string_view titleUtf8) {
  title_ = FromUtf8(titleUtf8);
}

void Application::AddForm(Form& form) {
  if (std::find(forms_.begin(), forms_.end(), &form) == forms_.end()) forms_.push_back(&form);
}

void Application::RemoveForm(Form& form) {
  std::erase(forms_, &form);
}

bool Application::TranslateForForms(MSG& msg) {
  if (!msg.hwnd) return false;
  const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  for (Form* form : forms_)
    if (form->hwnd() == root) return IsDialogMessageW(root, &msg) != FALSE;
  return false;
}

int Application::Run() {
  if (Form* main = MainForm()) main->Show();
  MSG msg;
  while (!terminated_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      if (got == 0) exitCode_ = static_cast<int>(msg.wParam);
      break;
    }
    if (!TranslateForForms(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return exitCode_;
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      exitCode_ = static_cast<int>(msg.wParam);
      break;
    }
    if (!TranslateForForms(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

bool Application::InputWaiting() {
  return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0;
}

void Application::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error);
  } catch (...) {
    ShowError(UnexpectedError());
  }
}

HWND Application::ActiveOwner() const {
  const HWND active = GetActiveWindow();
  for (Form* form : forms_)
    if (form->hwnd() == active) return active;
  for (Form* form : forms_)
    if (form->Visible()) return form->hwnd();
  return nullptr;
}

Application::ModalScope::ModalScope(Application& app, HWND owner) {
  for (Form* form : app.forms_) {
    const HWND hwnd = form->hwnd();
    if (hwnd && hwnd != owner && IsWindowEnabled(hwnd)) {
      EnableWindow(hwnd, FALSE);
      disabled_.push_back(hwnd);
    }
  }
}

Application::ModalScope::~ModalScope() {
  for (const HWND hwnd : disabled_)
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
}

void Application::ShowMessage(std::string_view utf8Text, UINT icon) {
  const HWND owner = ActiveOwner();
  const ModalScope modal(*this, owner);
  messageBox_(owner, FromUtf8(utf8Text), title_, MB_OK | icon);
}

WordedError Application::UnexpectedError() {
  return WordedError(Say(Language::kCzech, Message::kUnexpectedError));
}

std::wstring Application::ErrorBoxText(const std::exception& error) {
  std::wstring text;
  if (const auto* fileError = dynamic_cast<const FileError*>(&error)) {
    const FileReason& reason = fileError->reason();
    const std::string systemWords =
        reason.problem == FileProblem::kSystem ? SystemReasonText(reason.systemCode) : std::string();
    text = FromUtf8(fileError->Worded(Language::kCzech, ToUtf8(FromAnsi(fileError->path())), systemWords));
  } else if (dynamic_cast<const WordedError*>(&error)) {
    text = FromUtf8(error.what());
  } else {
    text = FromAnsi(error.what());
  }
  if (text.empty() || text.back() != L'.') text += L'.';
  return text;
}

void Application::ShowError(const std::exception& error) {
  try {
    const HWND owner = ActiveOwner();
    const ModalScope modal(*this, owner);
    messageBox_(owner, ErrorBoxText(error), title_, MB_OK | MB_ICONSTOP);
  } catch (...) {
    // A failing message box has nowhere left to report to.
  }
}

bool ThrottledPump::operator()(const std::function<void()>& beforePass) {
  const auto now = clock();
  if (now < passedAt_ + interval) {
    if (now < inputCheckedAt_ + inputInterval) return false;
    inputCheckedAt_ = now;
    if (!Application::InputWaiting()) return false;
  }
  passedAt_ = now;
  if (beforePass) beforePass();
  app_.ProcessMessages();
  return true;
}

}  // namespace tq8::ui
