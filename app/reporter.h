// The desktop program as one object: the application title, the three windows and the check window
// created once in their order, the station they share, and the way between them. Tests build it with
// their own start options instead of going through WinMain.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playlog/calendar.h"
#include "playlog/regional.h"
#include "playlog/station.h"
#include "toolkit/application.h"
#include "toolkit/navigation.h"
#include "toolkit/system.h"

namespace tq8 {

class TForm1;
class TForm2;
class TForm3;
class TCheckForm;
class TSearchForm;

inline constexpr const char* kApplicationTitle = "Reporter for Talvora 8";
inline constexpr const char* kWebAddress = "https://reporter.example.org/";

struct StartOptions {
  std::vector<std::string> args;  // the command-line arguments after the program's name (ANSI)
  std::function<DateTime()> now = [] { return tq8::Now(); };
  std::function<void(const std::string& url)> openWebPage = [](const std::string& url) {
    ui::OpenWebPage(url);
  };
  // The directory lookup's sources, before the backslash rule.
  std::function<std::string()> currentDirectory = [] { return ui::CurrentDirectory(); };
  std::function<bool(const std::string& dir)> setCurrentDirectory = [](const std::string& dir) {
    return ui::SetCurrentDirectory(dir);
  };
  std::function<std::string()> desktopDirectory = [] { return ui::DesktopDirectory(); };
  std::optional<RegionalSettings> regional;  // default: the user's settings
};

class Reporter : public ui::Navigation {
 public:
  Reporter(ui::Application& app, StartOptions options);
  ~Reporter() override;
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Sets the title and creates Form1 (running its FormCreate), then Form2, Form3, the check window
  // and the search window, hidden.
  void Create();
  // Shows Form1 and runs the message loop until it closes.
  int Run();

  TForm1& Form1() const { return *form1_; }
  TForm2& Form2() const { return *form2_; }
  TForm3& Form3() const { return *form3_; }
  TCheckForm& CheckForm() const { return *checkForm_; }
  TSearchForm& SearchForm() const { return *searchForm_; }

  ui::Application& application() const { return app_; }
  // The base directory is the one Form1's FormCreate settled.
  const Station& station() const { return station_; }

  void ShowMain() override;
  void ShowExport() override;
  void ShowProgress() override;
  void CloseProgress() override;
  void ShowCheck() override;
  void ShowSearch() override;
  void ShowDay(const Date& day, int row) override;
  void EnableMain(bool enabled) override;

 private:
  ui::Application& app_;
  StartOptions options_;
  Station station_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TCheckForm> checkForm_;
  std::unique_ptr<TSearchForm> searchForm_;
};

}  // namespace tq8
