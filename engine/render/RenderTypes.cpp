/*
 * Makes the renderer's components and asset loaders known to the rest of the engine, behind a
 * run-once flag.
 */
#include "engine/render/RenderTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Volume.h"

namespace Engine {

void RegisterRenderTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call made from inside a registration returns at once. The flag is
    // a plain bool without locking.
    done = true;
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<Volume>();
    TypeRegistry::Register<TextMesh>();
    RenderAssets::RegisterLoaders();
}

}  // namespace Engine
