/*
 * Picks text colours by measuring contrast: linear undoes the sRGB curve of a channel,
 * relative_luminance weighs the three channels, and the two ink functions compare the ratios that
 * come out.
 */
#include "shell/contrast.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantorel {
namespace {

double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t blend(std::uint8_t from, std::uint8_t to, double share) {
  return static_cast<std::uint8_t>(std::lround(from + ((to - from) * share)));
}

}  // namespace

double relative_luminance(Color colour) {
  return (0.2126 * linear(colour.red)) + (0.7152 * linear(colour.green)) +
         (0.0722 * linear(colour.blue));
}

double contrast_ratio(Color a, Color b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color readable_ink(Color ground) {
  const Color black{0, 0, 0, 255};
  const Color white{255, 255, 255, 255};
  // A tie goes to black.
  return contrast_ratio(black, ground) >= contrast_ratio(white, ground) ? black : white;
}

Color quieter_ink(Color ink, Color ground, double least_ratio) {
  // Steps of 5 % towards the ground; the contrast only falls as the blend grows.
  Color chosen = ink;
  for (int step = 1; step <= 10; ++step) {
    const double share = step * 0.05;
    const Color mixed{blend(ink.red, ground.red, share), blend(ink.green, ground.green, share),
                      blend(ink.blue, ground.blue, share), 255};
    // With black ink on a white ground and a least ratio of 4.5, step 9 gives grey 115 at about
    // 4.74:1 and step 10 gives grey 128 at about 3.95:1, so grey 115 is returned.
    if (contrast_ratio(mixed, ground) < least_ratio)
      break;
    chosen = mixed;
  }
  return chosen;
}

}  // namespace vantorel
