#pragma once

#include <string>
#include <vector>

namespace ui {

// Where the application's memory goes, as far as it can tell cheaply: the drawn content of views
// grouped by the screen whose view holds them (the nearest controller's view above them; views out
// of every window are counted under "(off screen)"), the pixels of every other picture alive (bundle
// images, decoded pictures, window frames), the font objects, and the C heap's own totals (the
// bytes in use, the bytes free but kept, the number of arenas). One line per owner, largest first.
std::string memoryReport();

class ViewController;
// Every controller alive, in the order they were made.
const std::vector<ViewController *> &liveControllers();

} // namespace ui
