#pragma once

// Screen lengths are kept in twips (1/1440 inch) and turned into pixels
// through the screen's logical resolution.
namespace kv {

constexpr double kTwipsPerInch = 1440.0;

constexpr double twipsToPixels(double twips, double dpi) { return twips * dpi / kTwipsPerInch; }
constexpr double pixelsToTwips(double pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

} // namespace kv
