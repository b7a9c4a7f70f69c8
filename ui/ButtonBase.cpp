/*
 * Turns pointer events into a button's scaling, its sound and effect, and its hold on the
 * interface's input lock. Enter shrinks the button, press shrinks it further, and release, exit or
 * click brings it back, with _isTouching and _isTapping carrying the state from one event to the
 * next. The scaling goes through ScaleTween, which finishes the tween held in _scalingTween before
 * it starts its own. A click takes the lock and the completion of its tween gives it back, so a
 * tween has to be completed rather than dropped.
 */
#include "ui/ButtonBase.h"

#include "assets/EffectManager.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector4.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "services/SoundManager.h"
#include "ui/GraphicCast.h"
#include "ui/InputLockBehaviour.h"
#include "ui/UIManager.h"

namespace Quillmoor {

namespace {
constexpr Engine::Color kGrey{0.65f, 0.65f, 0.65f, 1.0f};
constexpr Engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kEffectPathPrefix = "Prefabs/Effects/";

// One colour for every enabled state and no fade, so feedback on touch comes from the scaling and
// not from a tint.
Engine::UI::ColorBlock MakeColorBlock(Engine::Color normal) {
    Engine::UI::ColorBlock block;
    block.normalColor = normal;
    block.highlightedColor = normal;
    block.pressedColor = normal;
    block.selectedColor = normal;
    block.disabledColor = kGrey;
    block.colorMultiplier = 1.0f;
    block.fadeDuration = 0.0f;
    return block;
}
}  // namespace

const Engine::UI::ColorBlock ButtonBase::defaultColorBlock = MakeColorBlock(kWhite);
const Engine::UI::ColorBlock ButtonBase::invalidColorBlock = MakeColorBlock(kGrey);

void ButtonBase::Awake() {
    Button::Awake();
    SetColors(defaultColorBlock);
    _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
}

Engine::RectTransform* ButtonBase::myRectTransform() {
    // Looked up again while the pointer is null, which serves calls made before Awake. The result
    // stays null when the transform is not a RectTransform, so callers check it.
    if (!_myRectTransform) _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    return _myRectTransform;
}

void ButtonBase::OnDestroy() {
    // Finishing the bounce here hands back the input lock it holds.
    _isDestroying = true;
    // The flag is set before this call: the completion may still unlock, but ScaleTween then
    // refuses to start another tween on a dying button.
    CompleteTween();
    Button::OnDestroy();
}

void ButtonBase::Update() {
    Button::Update();
    // Runs on each update from press to release, with no delay of its own; a callback that wants a
    // minimum hold has to time it.
    if (_isTapping && onLongTap) onLongTap();
}

bool ButtonBase::IsLock() const {
    // Without a manager just the InputLockBehaviour above the button counts.
    if (const UIManager* ui = UIManager::instance(); ui && ui->InputLocker().IsLock()) return true;
    const auto* lock = gameObject()->GetComponentInParent<InputLockBehaviour>();
    return lock && lock->IsLock();
}

void ButtonBase::SetOnClick(std::function<void()> onClick) {
    // An empty function therefore leaves the click event without code handlers.
    this->onClick().RemoveAllListeners();
    if (onClick) this->onClick().AddListener(std::move(onClick));
}

void ButtonBase::CompleteTween() {
    if (!_scalingTween.IsActive()) return;
    // The handle is moved out of the field first, so a completion callback that calls back into
    // ScaleTween does not find and complete the same tween again.
    Engine::Tween running = _scalingTween;
    _scalingTween = {};
    running.Complete();
}

void ButtonBase::UpdateRaycastPadding(float scale) {
    Engine::UI::Graphic* graphic = targetGraphic();
    Engine::RectTransform* rt = myRectTransform();
    if (!graphic || !rt) return;
    const Engine::Rect r = rt->rect();
    // Half of the size change goes to each edge: scale 0.9 on a width of 200 gives (0.9 - 1) * 200
    // / 2 = -10 on the left and on the right.
    const float x = (scale - 1.0f) * r.width / 2.0f;
    const float y = (scale - 1.0f) * r.height / 2.0f;
    graphic->SetRaycastPadding(Engine::Vector4(x, y, x, y));
}

void ButtonBase::CreateCollision() {
    Engine::RectTransform* own = myRectTransform();
    if (!own) return;
    // Created inactive and switched on at the end, once it is parented and laid out.
    auto* obj = Engine::GameObject::Create("Collision", {.rectTransform = true, .active = false});
    obj->AddComponent<GraphicCast>();
    auto* rt = dynamic_cast<Engine::RectTransform*>(obj->transform());
    rt->SetParent(own, false);
    // Pinned at the button's pivot with the button's size, so that it covers
    // exactly the unscaled button whatever its anchors.
    rt->SetAnchorMin(own->pivot());
    rt->SetAnchorMax(own->pivot());
    rt->SetPivot(own->pivot());
    // With both anchors on one point the size delta is the full size. It is read once here, so a
    // later resize of the button does not reach this child.
    rt->SetSizeDelta(Engine::Vector2(own->rect().width, own->rect().height));
    rt->SetAnchoredPosition(Engine::Vector2(0.0f, 0.0f));
    rt->SetLocalPosition(Engine::Vector3(0.0f, 0.0f, 0.0f));
    rt->SetLocalRotation(Engine::Quaternion::identity());
    rt->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
    obj->SetActive(true);
    _collision = rt;
}

void ButtonBase::ScaleTween(float startScale, float endScale, Engine::Ease ease, std::function<void()> onStart,
                            std::function<void()> onComplete) {
    if (_isDestroying) return;
    if (!_collision) CreateCollision();
    CompleteTween();
    _scalingTween = Engine::Tweens::To(
                        [this](float v) {
                            transform()->SetLocalScale(Engine::Vector3(v, v, v));
                            if (Engine::RectTransform* c = _collision.get()) {
                                // Cancels the parent's scale: at v = 0.9 the child gets 1.11, and
                                // the product stays 1. Zero has no inverse, so the child keeps 1
                                // there.
                                const float inv = v != 0.0f ? 1.0f / v : 1.0f;
                                c->SetLocalScale(Engine::Vector3(inv, inv, inv));
                            }
                        },
                        startScale, endScale, scaleDuration)
                        .SetEase(ease)
                        // The click holds the interface's lock until this ends: buttons
                        // on the pause sheet must work while the game's clock stands.
                        .SetIgnorePause()
                        .SetLink(gameObject())
                        .OnComplete([this, done = std::move(onComplete)] {
                            // Cleared before the callback runs, because the callback may start the
                            // next tween, whose handle must survive.
                            _scalingTween = {};
                            if (done) done();
                        });
    // Called once the tween is stored, so a handler that calls CompleteTween finishes this very
    // bounce.
    if (onStart) onStart();
}

void ButtonBase::OnPointerEnter(Engine::UI::PointerEventData& eventData) {
    if (IsLock()) return;
    _isTouching = true;
    _isTapping = false;
    ScaleTween(defaultScale, touchScale, Engine::Ease::InOutQuad);
    Button::OnPointerEnter(eventData);
}

void ButtonBase::OnPointerDown(Engine::UI::PointerEventData& eventData) {
    // A press counts only after an enter that was accepted, so a finger that arrived under a lock
    // cannot press when the lock ends.
    if (IsLock() || !_isTouching) return;
    Button::OnPointerDown(eventData);
    if (onPointerDown) onPointerDown();
    _isTapping = true;
    ScaleTween(touchScale, pushScale, Engine::Ease::InOutQuad);
}

void ButtonBase::OnPointerUp(Engine::UI::PointerEventData& eventData) {
    Button::OnPointerUp(eventData);
    // The start value matches where the previous tween ends, since ScaleTween completes that one
    // first: a press ends at 0.9 and the release starts from 0.9.
    if (_isTouching) ScaleTween(_isTapping ? pushScale : touchScale, defaultScale, Engine::Ease::InOutQuad);
    _isTapping = false;
}

void ButtonBase::OnPointerExit(Engine::UI::PointerEventData& eventData) {
    Button::OnPointerExit(eventData);
    if (!IsLock()) {
        if (_isTapping)
            ScaleTween(pushScale, defaultScale, Engine::Ease::InOutQuad);
        else if (_isTouching)
            ScaleTween(touchScale, defaultScale, Engine::Ease::InOutQuad);
    }
    _isTouching = false;
    _isTapping = false;
}

void ButtonBase::OnPointerClick(Engine::UI::PointerEventData& eventData) {
    if (IsLock()) return;
    if (!_clickSeName.empty())
        if (SoundManager* sound = SoundManager::instance()) sound->PlaySE(_clickSeName);
    if (!_clickEffectName.empty())
        if (EffectManager* effects = EffectManager::instance()) effects->Create(kEffectPathPrefix + _clickEffectName, transform());
    // The lock is handed back to the same manager that took it, if it still exists.
    Engine::Ref<UIManager> ui = UIManager::instance();
    // Taken before ScaleTween, which runs the click handlers as its onStart, so they already see
    // the interface locked. They run before ScaleTween returns, which is why eventData may be
    // captured by reference.
    if (ui) ui->InputLocker().Lock();
    ScaleTween(
        pushScale, defaultScale, Engine::Ease::InOutBack, [this, &eventData] { Button::OnPointerClick(eventData); },
        [this, ui] {
            if (ui) ui->InputLocker().Unlock();
            // A pointer still resting on the button puts it back into the touched size after the
            // bounce.
            if (_isTouching && !_isDestroying) ScaleTween(defaultScale, touchScale, Engine::Ease::InOutQuad);
        });
}

void ButtonBase::DeclareFields(Engine::FieldList<ButtonBase>& f) {
    f.Add("_clickEffectName", &ButtonBase::_clickEffectName).Add("_clickSeName", &ButtonBase::_clickSeName);
}

}  // namespace Quillmoor
