/*
 * Tells whether a window's frame lies wholly in one work area and, when it does not, computes the
 * frame that would. The target monitor is chosen by overlap, then the size is cut to its work
 * area, and only then is the position pulled in. Nothing here moves a window; the caller gets a
 * rectangle or none.
 */
#include "desktop/placement.hpp"

#include <algorithm>
#include <cstdint>

namespace vantorel::desktop {
namespace {

bool holds(const PixelRect& area, const PixelRect& frame) {
  // Touching edges count as inside: in an area from 0 to 1920, a frame at 1120 with width 800 ends
  // at 1920 and is held.
  return frame.position.x >= area.position.x && frame.position.y >= area.position.y &&
         frame.position.x + frame.size.width <= area.position.x + area.size.width &&
         frame.position.y + frame.size.height <= area.position.y + area.size.height;
}

std::int64_t overlap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b,
                     std::int64_t length_b) {
  const std::int64_t start = std::max(start_a, start_b);
  const std::int64_t end = std::min(start_a + length_a, start_b + length_b);
  // Spans that lie apart give a negative difference. Without the floor of 0, two negative lengths
  // would multiply to a positive area for a monitor placed diagonally from the frame.
  return std::max<std::int64_t>(0, end - start);
}

std::int64_t overlap_area(const PixelRect& a, const PixelRect& b) {
  return overlap(a.position.x, a.size.width, b.position.x, b.size.width) *
         overlap(a.position.y, a.size.height, b.position.y, b.size.height);
}

// The monitor whose work area `frame` overlaps most; the primary (else the first) when it
// overlaps none.
const Monitor& target_monitor(const PixelRect& frame, const std::vector<Monitor>& monitors) {
  const Monitor* best = nullptr;
  std::int64_t best_overlap = 0;
  for (const Monitor& m : monitors) {
    const std::int64_t area = overlap_area(frame, m.work_area);
    // Strictly greater, so the first monitor listed wins a tie and one without overlap is never
    // chosen here.
    if (area > best_overlap) {
      best = &m;
      best_overlap = area;
    }
  }
  if (best != nullptr)
    return *best;
  const auto primary =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  // front() needs a list that is not empty; bring_on_screen returns before calling this when there
  // are no monitors.
  return primary != monitors.end() ? *primary : monitors.front();
}

// The start of a span of `length` kept inside [area_start, area_start + area_length).
std::int64_t pull_in(std::int64_t start, std::int64_t length, std::int64_t area_start,
                     std::int64_t area_length) {
  // std::clamp needs a length no greater than area_length, or its bounds would cross. With an area
  // from 0 to 1920 and a length of 800, a start of 1500 becomes 1120 and one of -50 becomes 0.
  return std::clamp(start, area_start, area_start + area_length - length);
}

}  // namespace

std::optional<PixelRect> work_area_holding(const PixelRect& frame,
                                           const std::vector<Monitor>& monitors) {
  for (const Monitor& m : monitors) {
    if (holds(m.work_area, frame))
      return m.work_area;
  }
  return std::nullopt;
}

std::optional<PixelRect> bring_on_screen(const PixelRect& frame,
                                         const std::vector<Monitor>& monitors) {
  if (monitors.empty() || work_area_holding(frame, monitors))
    return std::nullopt;
  const PixelRect& area = target_monitor(frame, monitors).work_area;
  PixelRect moved = frame;
  // The size is cut before the position is computed, because pull_in relies on a span that fits.
  moved.size.width = std::min(frame.size.width, area.size.width);
  moved.size.height = std::min(frame.size.height, area.size.height);
  moved.position.x = pull_in(frame.position.x, moved.size.width, area.position.x, area.size.width);
  moved.position.y =
      pull_in(frame.position.y, moved.size.height, area.position.y, area.size.height);
  return moved;
}

}  // namespace vantorel::desktop
