#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RendererFeature.h"

namespace Engine {

class Camera;
class CommandLine;

// A picture of the window to write once the clock reaches `atSeconds`
// (unscaled seconds since start; 0: the first frame drawn).
struct ScreenshotRequest {
    std::string path;
    float atSeconds = 0.0f;
};

// The frame's drawing. In the Render stage it blends the volumes, then draws
// every enabled base camera in order of depth, each with its overlay stack
// and the renderer features' passes, into a scene buffer of the window's size
// times the render scale, which is then scaled to the window. Without a GL
// context the same walk runs (passes are recorded and executed as no-ops)
// and nothing is drawn.
class Renderer {
public:
    // Adds the Render-stage hook (once per process; cameras call it).
    static void EnsureInstalled();
    // What the hook runs. Also callable directly (tests, tools).
    static void RenderFrame();
    // Draws one base camera and its stack into its target now.
    static void RenderCamera(Camera& camera);

    // Scale of the scene buffer against the window, in (0, 2]; the window and
    // Screen keep their size. Throws std::invalid_argument outside that range.
    static float renderScale() { return _renderScale; }
    static void SetRenderScale(float scale);
    // Size of the scene buffer that cameras drawing to the screen fill.
    static int sceneWidth();
    static int sceneHeight();

    // Features get Create() when added and Dispose() when removed.
    static void AddRendererFeature(std::shared_ptr<RendererFeature> feature);
    static void RemoveRendererFeature(const std::shared_ptr<RendererFeature>& feature);
    static void ClearRendererFeatures();
    static const std::vector<std::shared_ptr<RendererFeature>>& rendererFeatures();

    // The last finished frame at window size (empty before the first frame
    // or without a context).
    static const std::shared_ptr<RenderTexture>& frameTexture();
    // Writes the last frame as a PNG. False (with an error logged) when there
    // is no frame or the file cannot be written.
    static bool CaptureFrame(const std::string& path);
    // Queues a capture for the frame whose time reaches request.atSeconds.
    static void RequestScreenshot(ScreenshotRequest request);
    static int pendingScreenshots();
    // Declares --screenshot PATH, --at SECONDS and --redraw-static on a
    // program's flags.
    static void DeclareScreenshotFlags(CommandLine& flags);
    // Queues the capture the flags ask for, if any; --redraw-static turns
    // the static picture off.
    static void ApplyScreenshotFlags(const CommandLine& flags);

    // Copies the last frame to the window's framebuffer (the backend calls it
    // before swapping). `width` x `height` is the drawable size.
    static void Present(int width, int height);

    // Builds now what the first drawing of every loaded object would build:
    // shader programs, textures and mesh buffers, and the driver's code for
    // each material's state (software GL compiles it at the first draw of
    // each shader, blend, depth and texture kind, up to ~0.1 s a time; a
    // browser links its programs then). Inactive objects and pooled copies
    // count too. Draws into small targets of the formats the frame uses,
    // which nobody sees; nothing without a context.
    static void WarmUp();

    // Static objects (GameObject::isStatic) that the first base camera draws
    // opaque are drawn into a picture kept between frames, drawn again only
    // when the camera, its target or background, the lights, or an item's
    // mesh, place, material values or textures change; each frame starts
    // from a copy of it (colour and depth) and draws only the rest. Software
    // GL spent most of a frame lighting the room behind play. On by default.
    static void SetKeepsStaticPicture(bool on);
    static bool keepsStaticPicture();
    // How many times the static picture has been drawn (anew) in this process.
    static int staticPictureBuilds();

    // Draw calls issued by the last frame.
    static int drawCallCount() { return _drawCalls; }

    // A run whose pictures nobody sees but its screenshots (headless with
    // --screenshot or --offscreen): frames draw with GL only when a pending
    // screenshot falls due within kShotLeadFrames frames (so the shot and the
    // frames just before it are drawn); the others take the walk of a run
    // without a context. Off by default.
    static constexpr int kShotLeadFrames = 2;
    static void SetDrawOnlyForScreenshots(bool on) { _drawOnlyForScreenshots = on; }
    // False while a frame that is not drawn renders; true otherwise.
    static bool drawing() { return !_skipping; }
    // Whether this frame's render stage will draw with GL (asked before it, by
    // work whose only use is a picture: it may wait for a frame that draws).
    static bool DrawsThisFrame();
    // Whether the last frame's render stage drew with GL.
    static bool drewLastFrame() { return _drewLastFrame; }

    // --- renderer side, used by render contexts ------------------------------
    // Binds a target (null: nothing is drawn) and sets the viewport to all of it.
    static bool BindTarget(RenderTexture* target);
    static void ClearTarget(bool depth, bool color, Color background);
    // Clears a render texture's colour and depth and gives back the target,
    // viewport and scissor that were bound before; nothing without a context.
    static void ClearTexture(RenderTexture* target, Color background);
    // Draws `source` over the bound target through material's shader (a plain
    // copy without one).
    static void BlitTo(Texture* source, RenderTexture* dest, const Material* material);
    // Draws a mesh with the current camera's matrices and lights.
    static void DrawMesh(Mesh& mesh, int subMesh, const Matrix4x4& objectToWorld, const Material* material);
    // Frees what the renderer itself made on the GPU (the context is going).
    static void ReleaseDeviceResources();

private:
    static void RenderStack(Camera& base, RenderTexture* target);
    static void ApplyImageEffects(Camera& camera, RenderTexture& target);
    static void TakeScreenshots();
    static bool ShotDueSoon();

    static inline float _renderScale = 1.0f;
    static inline int _drawCalls = 0;
    static inline bool _drawOnlyForScreenshots = false;
    static inline bool _skipping = false;
    static inline bool _drewLastFrame = false;
    static inline bool _installed = false;
};

}  // namespace Engine
