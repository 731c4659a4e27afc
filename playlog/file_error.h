// The one error the program raises of its own: a file that could not be written or created.
#pragma once

#include <stdexcept>
#include <string>

namespace tq8 {

class FileError : public std::runtime_error {
 public:
  // message reads like: Cannot create file "C:\TQ8\Logs\report.dat". Access denied
  // (no trailing full stop: the error box adds one).
  FileError(std::string path, const std::string& reason)
      : std::runtime_error("Cannot create file \"" + path + "\". " + reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tq8
