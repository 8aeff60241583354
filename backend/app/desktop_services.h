#pragma once
// What App needs from the desktop shell. The GTK shell implements it; tests and the
// JSON-lines host use their own.
#include <string>
#include <vector>

#include "result.h"

namespace tessaly {

struct FileFilter {
  std::string name;      // e.g. "号码文件"
  std::string patterns;  // e.g. "*.txt;*.csv"
};

class DesktopDialogs {
 public:
  virtual ~DesktopDialogs() = default;
  // A cancel answers the empty text; a failure of the dialog itself is the error.
  // Called from a worker thread; the shell marshals to its UI thread itself.
  virtual Result<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) = 0;
  virtual Result<std::string> chooseFolder(const std::string& title) = 0;
  // Shows a folder in the system's file manager; the error when it cannot.
  virtual MaybeError openFolder(const std::string& path) {
    return "cannot open " + path + ": this shell shows no folders";
  }
};

}  // namespace tessaly
