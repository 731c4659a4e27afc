// The system's save-file and open-file dialogs.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tq8::ui {

class Application;

struct FileFilter {
  std::string description;  // UTF-8, e.g. "Export do CSV"
  std::string pattern;      // e.g. "*.csv"
};

struct FileDialogOptions {
  bool overwritePrompt = false;  // ask before replacing an existing file
  bool hideReadOnly = true;      // no read-only check box
  bool noChangeDir = false;      // put the process's current directory back afterwards
  bool enableSizing = true;
  bool fileMustExist = false;
};

class FileDialog {
 public:
  enum class Kind { kSave, kOpen };

  explicit FileDialog(Kind kind) : kind_(kind) {}

  std::string title;  // UTF-8
  std::vector<FileFilter> filters;
  int filterIndex = 1;     // 1 = the first filter
  std::string defaultExt;  // without the dot; added when the user types a name without one
  FileDialogOptions options;
  std::wstring initialDir;  // empty: the system's default folder
  std::wstring fileName;    // proposed before, chosen after Execute

  // The ANSI forms of the paths, for the file-system layer.
  void SetInitialDirAnsi(const std::string& dir);
  void SetFileNameAnsi(const std::string& name);
  std::string FileNameAnsi() const;

  // Runs the dialog, modal for the whole program (Application::ModalScope); true and fileName set
  // when the user chose a file, false when cancelled.
  bool Execute(Application& app, HWND owner);

  // Tests put a stand-in here for the modal dialog: it gets the dialog as prepared and returns the
  // chosen path, or nullopt for a cancel.
  std::function<std::optional<std::wstring>(const FileDialog&)> runner;

  Kind kind() const { return kind_; }
  // The filter in the dialog's own form: pairs separated by NULs, ended by two.
  std::wstring FilterString() const;
  DWORD Flags() const;

 private:
  Kind kind_;
};

}  // namespace tq8::ui
