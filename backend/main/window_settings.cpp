#include "window_settings.h"

#include "shell_core.h"

namespace tessaly {

namespace shell {
// The application icon in every size, written by the build.
extern const EmbeddedFile kAppIcons[];
extern const std::size_t kAppIconsCount;
}  // namespace shell

shell::WindowSettings mainWindowSettings() {
  shell::WindowSettings window;
  window.title = "Tessaly";
  window.width = 1280;
  window.height = 820;
  window.minWidth = 960;
  window.minHeight = 720;
  window.background = {244, 247, 251, 1};  // shown opaque: any alpha below 255 counts as full
  for (std::size_t i = 0; i < shell::kAppIconsCount; ++i)
    window.iconPngs.emplace_back(shell::kAppIcons[i].data, shell::kAppIcons[i].size);
  return window;
}

}  // namespace tessaly
