// The program's own pictures, drawn in code: the logo, the badge beside the title, the window icon.
#pragma once

#include <windows.h>

#include "toolkit/graphics.h"

namespace tq8 {

ui::Bitmap DrawLogo(int width, int height);
ui::Bitmap DrawBadge(int size);
// The caller destroys the icon (DestroyIcon).
HICON MakeWindowIcon(int size);

}  // namespace tq8
