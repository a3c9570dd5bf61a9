#pragma once
// Drawing the interface: every enabled root canvas, each element in hierarchy order, faded by
// the canvas groups above it. World-space canvases are drawn with their camera's view and a
// depth test against the scene; overlays over everything, in screen pixels mapped onto
// whatever target the frame is drawn into (the window, or a capture at another size).
#include "engine/ui/Canvas.h"

namespace engine {

class Renderer;

namespace ui {
void DrawCanvas(Renderer& renderer, Canvas& canvas);
// All enabled root canvases of one kind, in order.
void DrawCanvases(Renderer& renderer, CanvasRenderMode mode);
}  // namespace ui

}  // namespace engine
