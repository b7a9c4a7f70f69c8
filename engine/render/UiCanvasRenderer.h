#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class Camera;
class Material;
class RenderTexture;
class Texture;

// Draws the interface canvases' batches for the renderer: each camera's
// ScreenSpaceCamera canvases in that camera's turn, then the overlay canvases
// over the finished frame at window size. All batches of one turn go through
// one dynamic vertex and index buffer that keeps its size across frames, and
// neighbouring batches that share texture, material and clipping are drawn
// as one call. Without a GL context nothing is drawn.
class UiCanvasRenderer {
public:
    // The canvases whose camera is `camera`, into `target` (that camera's target).
    static void DrawCameraCanvases(const Camera& camera, RenderTexture& target);
    // Every overlay canvas over `target`, which spans the whole window.
    static void DrawOverlayCanvases(RenderTexture& target);
    // Whether DrawOverlayCanvases would draw anything this frame; when it
    // would not, the renderer ends the frame's interface turns with
    // SkipOverlayCanvases instead.
    static bool HasOverlayCanvasesToDraw();
    static void SkipOverlayCanvases();

    // Draws one small quad into `target` for each texture and material (null:
    // the default interface material), as their batches would be drawn, so
    // that the first frame to show them builds nothing (Renderer::WarmUp).
    static void WarmUp(const std::vector<std::pair<const Texture*, const Material*>>& draws, RenderTexture& target);

    // Draw calls made, and batches the canvases handed in, in the last frame drawn.
    static int drawCallCount();
    static int batchCount();
    // Frees the buffers (the context is going); they are made again when needed.
    static void ReleaseDeviceResources();
};

}  // namespace Engine
