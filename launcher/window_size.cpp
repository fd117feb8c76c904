#include "launcher/window_size.h"

#include <windows.h>

#include "launcher/drawing.h"

namespace quellmark::launcher {
namespace {

constexpr int minimumDpi = 48;
constexpr int maximumDpi = 960;

}  // namespace

bool isMonitorDpi(int dpi) { return dpi >= minimumDpi && dpi <= maximumDpi; }

ClientSize canvasClientSize(int dpi) {
    return {MulDiv(CanvasWidth, dpi, 96), MulDiv(CanvasHeight, dpi, 96)};
}

std::optional<int> dpiToResizeFor(int sizedForDpi, int windowDpi) {
    if (windowDpi == sizedForDpi || !isMonitorDpi(windowDpi)) return std::nullopt;
    return windowDpi;
}

}  // namespace quellmark::launcher
