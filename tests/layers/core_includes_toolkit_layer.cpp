// Compiled with the app layer's include path, the top of the core: no core layer sees a toolkit
// layer.
#include "desktop_gtk/gtk_desktop.hpp"
