#pragma once
// The main window as the program opens it.
#include "shell.h"

namespace tessaly {

shell::WindowSettings mainWindowSettings();

}  // namespace tessaly
