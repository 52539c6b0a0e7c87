// Colours of text that stays readable on a given ground: the relative luminance and contrast
// ratio of the web's accessibility guidelines, and the ink chosen for a ground from them.
#pragma once

#include "config/window_settings.hpp"

namespace vantorel {

// 0 for black to 1 for white, from the colour's sRGB channels (alpha is not looked at).
double relative_luminance(Color colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrast_ratio(Color a, Color b);
// Black or white, whichever stands out more on the ground. One of them always reaches at least
// 4.58:1, whatever the ground.
Color readable_ink(Color ground);
// The ink blended towards the ground, for text of less weight, as far as it keeps at least
// `least_ratio` on the ground (never more than halfway); the ink itself when no blend does.
Color quieter_ink(Color ink, Color ground, double least_ratio);

}  // namespace vantorel
