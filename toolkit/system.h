// The system lookups the windows need: the current directory and the desktop folder (each with one
// trailing backslash, empty on failure), and the web-page opener.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tq8::ui {

// Appends one backslash unless text is empty or already ends with one.
std::string WithTrailingBackslash(std::string text);

// The process's current directory (ANSI). The system's answer is taken in a 250-character buffer;
// a longer directory is fetched whole through a buffer of the size the system asks for.
std::string CurrentDirectory();
// Makes dir the current directory; false when the system refuses.
bool SetCurrentDirectory(const std::string& dir);

// The full path of a file name (ANSI), a relative one taken against the current directory now; the
// name itself when the system cannot say.
std::string FullPath(const std::string& name);

// A string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of a key under root, opened read-only without
// creating it; empty when the key or value is missing or of another type.
std::string ReadRegistryString(HKEY root, const std::string& subKey, const std::string& value);
// The user's desktop folder from the shell folders key, with the backslash rule.
std::string DesktopDirectory();

// Hands a web address to the shell's default action; the result is not examined.
void OpenWebPage(const std::string& url);

// The lookup component of the main window; the sources are the system's unless a test puts in its own.
class Directories {
 public:
  std::function<std::string()> currentSource = [] { return ui::CurrentDirectory(); };
  std::function<std::string()> desktopSource = [] { return ui::DesktopDirectory(); };

  std::string CurrentDirectory() const { return WithTrailingBackslash(currentSource()); }
  std::string DesktopDirectory() const { return WithTrailingBackslash(desktopSource()); }
};

}  // namespace tq8::ui
