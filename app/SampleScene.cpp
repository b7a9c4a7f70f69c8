/*
 * Builds a small physics scene with a canvas over it and keeps it going with per-frame behaviours.
 * BuildScene makes the world first, then the interface; the cube, the dropper and the counter text
 * are kept in three file-level references. A click on the button, or a press the interface did not
 * take, ends in Dropper::Drop, which makes a falling block, counts it and starts the routine that
 * removes it. CounterLabel reads the count each frame and Report reads it on request, so both
 * depend on the scene having been built.
 */
#include "SampleScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitForSeconds.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Sample {

namespace {

using namespace Engine;

// Makes a new material on each call, so recolouring one box later leaves the others alone.
std::shared_ptr<Material> Lit(Color c) {
    auto m = std::make_shared<Material>(Shader::Find("Shaders/Lit"));
    m->SetColor("_Color", c);
    return m;
}

// Gives the object a look but no physics; the caller adds that. The floor gets a collider, a
// dropped block a collider and a rigidbody, the spinning cube neither.
GameObject* Box(const char* name, Vector3 position, Vector3 scale, Color color) {
    auto* o = GameObject::Create(name);
    o->transform()->SetPosition(position);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->SetMesh(Mesh::CreateCube());
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(Lit(color));
    return o;
}

// Spins its object about y at a steady rate.
class Spinner : public Behaviour {
public:
    float degreesPerSecond = 90.0f;

protected:
    // Scaling by deltaTime keeps the speed independent of the frame rate: at 90 degrees a second,
    // a frame of 1/60 s turns the object 1.5 degrees.
    void Update() override { transform()->Rotate(Vector3(0.0f, degreesPerSecond * Time::deltaTime(), 0.0f)); }
};

// Drops a block on every press of the button or the screen; each block falls
// under gravity, lands on the floor and goes after a few seconds.
class Dropper : public Behaviour {
public:
    // Counts drops made, not blocks still in the scene: Expire removes blocks without lowering it.
    int drops = 0;
    // May be empty; a drop is then silent.
    Ref<AudioSource> sound;

    // Both Update and the button's listener come here, so whatever a drop must do belongs in this
    // method and not in its callers.
    void Drop() {
        ++drops;
        // Staying within 1.5 of the centre in x and 0.5 in z starts the block above the floor,
        // which is 8 wide and 4 deep. Only the red part of the colour varies.
        auto* block = Box("Block", Vector3(Random::Range(-1.5f, 1.5f), 4.0f, Random::Range(-0.5f, 0.5f)),
                          Vector3(0.5f, 0.5f, 0.5f), Color(Random::Range(0.3f, 1.0f), 0.5f, 0.2f));
        block->AddComponent<BoxCollider>();
        block->AddComponent<Rigidbody>()->AddTorque(Vector3(0, Random::Range(-2.0f, 2.0f), 0), ForceMode::VelocityChange);
        // One routine per block, so blocks dropped close together expire independently.
        Routines::Start(this, Expire(block));
        if (sound) sound->Play();
        Log::Info("drop {} at frame {}", drops, Time::frameCount());
    }

protected:
    void Update() override {
        // A press that the interface took (it selected the button) is not a drop.
        UI::EventSystem* es = UI::EventSystem::current();
        // With no current event system, each press of button 0 makes a drop.
        if (Input::GetMouseButtonDown(0) && !(es && es->currentSelectedGameObject())) Drop();
    }

    static Routine Expire(GameObject* block) {
        // Held as a Ref across the wait, because the block may be destroyed meanwhile and a raw
        // pointer could not tell.
        Ref<GameObject> ref = block;
        co_await WaitForSeconds(4.0f);
        // The block is tested after the wait and again after the shrink, as it could go during
        // either. The callback holds its own copy of the reference because the routine ends
        // without waiting for the tween. Left alone, a block disappears about 4.3 s after its
        // drop.
        if (ref) DOScale(ref->transform(), 0.0f, 0.3f).OnComplete([ref] {
            if (ref) Object::Destroy(ref.get());
        });
    }
};

// Filled by the build functions; code that runs later tests them before use.
Ref<Spinner> g_spinner;
Ref<Dropper> g_dropper;
Ref<UI::Text> g_counter;

// A label anchored at `anchor` of its parent, `size` canvas units.
UI::Text* Label(Transform* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize) {
    // The rectTransform option is what makes the static_cast to RectTransform below valid.
    auto* o = GameObject::Create(name, {.rectTransform = true});
    o->transform()->SetParent(parent, false);
    auto* rt = static_cast<RectTransform*>(o->transform());
    // Equal anchors pin the label to one point, so sizeDelta is its full size and not an offset
    // from the parent's.
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    auto* text = o->AddComponent<UI::Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(UI::TextAnchor::MiddleCenter);
    text->SetColor(Color::white());
    return text;
}

// Keeps the drop count on screen, rewritten each frame without allocating.
class CounterLabel : public Behaviour {
protected:
    void Update() override {
        if (g_counter && g_dropper) g_counter->SetTextFormat("落とした数: <color=#ffd24a>{}</color>", g_dropper->drops);
    }
};

void BuildWorld() {
    auto* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition(Vector3(0.0f, 3.0f, -7.0f));
    // From 3 up and 7 back, aiming at height 1 tilts the view down by about 16 degrees (2 over 7).
    cam->transform()->LookAt(Vector3(0.0f, 1.0f, 0.0f));
    auto* camera = cam->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0.12f, 0.13f, 0.18f));
    camera->SetFieldOfView(50.0f);

    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles(Vector3(50.0f, -30.0f, 0.0f));
    auto* light = sun->AddComponent<Light>();
    light->SetType(LightType::Directional);
    light->SetIntensity(1.1f);
    Light::SetAmbientColor(Color(0.25f, 0.25f, 0.3f));

    // Centred at -0.1 and 0.2 thick, the floor has its top at height 0.
    Box("Floor", Vector3(0.0f, -0.1f, 0.0f), Vector3(8.0f, 0.2f, 4.0f), Color(0.55f, 0.45f, 0.35f))
        ->AddComponent<BoxCollider>();
    auto* cube = Box("Cube", Vector3(0.0f, 1.2f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), Color(0.2f, 0.5f, 0.9f));
    g_spinner = cube->AddComponent<Spinner>();
}

void BuildInterface() {
    GameObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    auto* canvasObject = GameObject::Create("Canvas", {.rectTransform = true});
    canvasObject->AddComponent<UI::Canvas>();
    canvasObject->AddComponent<UI::CanvasScaler>();
    canvasObject->AddComponent<UI::GraphicRaycaster>();

    auto* buttonObject = GameObject::Create("DropButton", {.rectTransform = true});
    buttonObject->transform()->SetParent(canvasObject->transform(), false);
    auto* rt = static_cast<RectTransform*>(buttonObject->transform());
    rt->SetAnchorMin(Vector2(0.5f, 0.0f));
    rt->SetAnchorMax(Vector2(0.5f, 0.0f));
    rt->SetSizeDelta(Vector2(560.0f, 180.0f));
    rt->SetAnchoredPosition(Vector2(0.0f, 260.0f));
    auto* image = buttonObject->AddComponent<UI::Image>();
    image->SetColor(Color(0.85f, 0.25f, 0.2f));
    auto* button = buttonObject->AddComponent<UI::Button>();
    UI::ColorBlock colors;
    colors.highlightedColor = Color(1.0f, 0.85f, 0.85f);
    colors.pressedColor = Color(0.6f, 0.6f, 0.6f);
    colors.fadeDuration = 0.05f;
    button->SetColors(colors);
    button->SetTargetGraphic(image);

    Label(buttonObject->transform(), "Caption", Vector2(0.5f, 0.5f), Vector2::zero(), Vector2(540.0f, 160.0f), 64.0f)
        ->SetText("ブロックを落とす");
    Label(canvasObject->transform(), "Title", Vector2(0.5f, 1.0f), Vector2(0.0f, -200.0f), Vector2(1000.0f, 200.0f), 80.0f)
        ->SetText("瓦割りエンジン見本");
    g_counter = Label(canvasObject->transform(), "Counter", Vector2(0.5f, 1.0f), Vector2(0.0f, -340.0f),
                      Vector2(1000.0f, 120.0f), 56.0f);
    g_counter->SetRichText(true);
    canvasObject->AddComponent<CounterLabel>();

    auto* audio = buttonObject->AddComponent<AudioSource>();
    // A missing clip is no error here: the source stays without one and the scene is still built.
    if (auto clip = Resources::Load<AudioClip>("Sounds/Se/SampleClick")) audio->SetClip(clip);

    auto* dropperObject = GameObject::Create("Dropper");
    g_dropper = dropperObject->AddComponent<Dropper>();
    g_dropper->sound = audio;
    // Goes through the global reference and tests it, so a click after the dropper is gone does
    // nothing.
    button->onClick().AddListener([] {
        if (g_dropper) g_dropper->Drop();
    });
}

}  // namespace

void BuildScene() {
    BuildWorld();
    BuildInterface();
}

void Report(long frames) {
    Log::Info("{} frames, {:.3f} s of game time", frames, Time::time());
    // Each of these lines depends on its object existing, so a call before BuildScene prints the
    // frame line alone.
    if (g_spinner) Log::Info("cube turned to {:.2f} degrees", g_spinner->transform()->eulerAngles().y);
    if (g_dropper) Log::Info("{} blocks dropped", g_dropper->drops);
}

}  // namespace Sample
