#include "toolkit/file_dialog.h"

#include <commdlg.h>

#include <stdexcept>
#include <vector>

#include "playlog/messages.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/text.h"

namespace tq8::ui {

void FileDialog::SetInitialDirAnsi(const std::string& dir) {
  initialDir = FromAnsi(dir);
}

void FileDialog::SetFileNameAnsi(const std::string& name) {
  fileName = FromAnsi(name);
}

std::string FileDialog::FileNameAnsi() const {
  return ToAnsi(fileName);
}

std::wstring FileDialog::FilterString() const {
  std::wstring s;
  for (const FileFilter& f : filters) {
    s += FromUtf8(f.description);
    s += L'\0';
    s += FromUtf8(f.pattern);
    s += L'\0';
  }
  s += L'\0';
  return s;
}

DWORD FileDialog::Flags() const {
  DWORD flags = OFN_EXPLORER | OFN_PATHMUSTEXIST;
  if (options.overwritePrompt) flags |= OFN_OVERWRITEPROMPT;
  if (options.hideReadOnly) flags |= OFN_HIDEREADONLY;
  if (options.noChangeDir) flags |= OFN_NOCHANGEDIR;
  if (options.enableSizing) flags |= OFN_ENABLESIZING;
  if (options.fileMustExist) flags |= OFN_FILEMUSTEXIST;
  return flags;
}

bool FileDialog::Execute(Application& app, HWND owner) {
  const Application::ModalScope modal(app, owner);
  if (runner) {
    std::optional<std::wstring> chosen = runner(*this);
    if (!chosen) return false;
    fileName = *chosen;
    return true;
  }
  std::vector<wchar_t> buffer(32768, L'\0');
  fileName.copy(buffer.data(), buffer.size() - 1);
  const std::wstring filter = FilterString();
  const std::wstring titleText = FromUtf8(title);
  const std::wstring ext = FromUtf8(defaultExt);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = titleText.empty() ? nullptr : titleText.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = Flags();
  const BOOL ok = kind_ == Kind::kSave ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) {
    const DWORD error = CommDlgExtendedError();
    if (error != 0)
      throw WordedError(Say(Language::kCzech, Message::kFileDialogFailed, {std::to_string(error)}));
    return false;
  }
  fileName.assign(buffer.data());
  filterIndex = static_cast<int>(ofn.nFilterIndex);
  return true;
}

}  // namespace tq8::ui
