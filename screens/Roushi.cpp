/*
 * Chooses a line for a message type and plays it as one tween sequence. The message table gives
 * each type its possible lines, and kMotions gives each pose its starting point and easings. Play
 * by type draws a line and hands it to Play by line, which sets the picture, text and voice and
 * then builds the movement. _sequence holds the line in progress, so that a newer line can
 * complete it and Hide can kill it.
 */
#include "screens/Roushi.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "services/SoundManager.h"
#include "ui/TextData.h"

namespace Vornik {

namespace {

using Pose = Roushi::PoseType;
using Type = Roushi::MessageType;

// How a pose moves. The figure enters from start and goes back to the same point when it leaves,
// with a separate easing for each way.
struct PoseMotion {
    Engine::Vector2 start;
    Engine::Ease entry;
    Engine::Ease exit;
};

// Indexed by the pose's value.
constexpr PoseMotion kMotions[Roushi::kPoseCount] = {
    {{-Roushi::kOffset, 0.0f}, Engine::Ease::OutQuad, Engine::Ease::InQuad},  // Udegumi, from the left
    {{0.0f, -Roushi::kOffset}, Engine::Ease::OutQuad, Engine::Ease::InQuad},  // Gakkari, from below
    {{0.0f, -Roushi::kOffset}, Engine::Ease::OutBack, Engine::Ease::InBack},  // Banzai
    {{-Roushi::kOffset, 0.0f}, Engine::Ease::InQuad, Engine::Ease::OutQuad},  // Kamae
    {{0.0f, -Roushi::kOffset}, Engine::Ease::OutBack, Engine::Ease::InQuad},  // Koshiate
};

// An enum value made by a cast can lie outside the table, so the index is checked first: 4 gives
// the last row, 5 throws.
const PoseMotion& MotionOf(Pose pose) {
    const int index = static_cast<int>(pose);
    if (index < 0 || index >= Roushi::kPoseCount)
        throw std::invalid_argument("Roushi pose out of range: " + std::to_string(index));
    return kMotions[index];
}

// Each inner list holds the alternatives for one type, and Play needs at least one. The number
// after the key is the voice clip; in these rows it repeats the digits of the text key, so keep
// the two in step. The last number is the hold time in seconds.
std::map<Type, std::vector<Roushi::MessageInfo>> BuildMessageTable() {
    auto line = [](const char* key, int voice, Pose pose, float time) {
        return Roushi::MessageInfo{pose, key, time, voice};
    };
    return {
        {Type::ChikaraKomero,
         {line("Message.4001", 4001, Pose::Udegumi, 1.0f), line("Message.4002", 4002, Pose::Udegumi, 1.0f)}},
        {Type::Wasshoi,
         {line("Message.4003", 4003, Pose::Banzai, 0.5f), line("Message.4004", 4004, Pose::Banzai, 0.5f),
          line("Message.4005", 4005, Pose::Banzai, 0.5f)}},
        {Type::MouchoiOsoku, {line("Message.4006", 4006, Pose::Koshiate, 0.5f)}},
        {Type::MouchoiHayaku, {line("Message.4007", 4007, Pose::Koshiate, 0.5f)}},
        {Type::Yarisugi, {line("Message.4008", 4008, Pose::Gakkari, 0.5f)}},
        {Type::Madamada,
         {line("Message.4009", 4009, Pose::Udegumi, 0.5f), line("Message.4010", 4010, Pose::Udegumi, 0.5f),
          line("Message.4011", 4011, Pose::Udegumi, 0.5f)}},
        {Type::Shodan, {line("Message.4015", 4015, Pose::Kamae, 0.5f)}},
        {Type::TapSurutoHajime, {line("Message.3002", 3002, Pose::Udegumi, 3.0f)}},
        {Type::Sokomade, {line("Message.4012", 4012, Pose::Kamae, 2.0f)}},
        {Type::Hayasugi,
         {line("Message.4013", 4013, Pose::Udegumi, 0.5f), line("Message.4014", 4014, Pose::Udegumi, 0.5f)}},
        {Type::BonusMiss, {line("Message.4016", 4016, Pose::Gakkari, 1.0f)}},
        {Type::BonusGood, {line("Message.4017", 4017, Pose::Banzai, 1.0f), line("Message.4018", 4018, Pose::Kamae, 1.0f)}},
        {Type::BonusBad, {line("Message.4019", 4019, Pose::Kamae, 1.0f), line("Message.4020", 4020, Pose::Kamae, 1.0f)}},
        {Type::DontSurvival, {line("Message.1001", 1001, Pose::Kamae, 2.0f)}},
    };
}

}  // namespace

// Built during static initialisation, so the rows hold text keys and the words are looked up
// later. Static initialisers in other source files must not read the table, as it may not be built
// yet.
const std::map<Roushi::MessageType, std::vector<Roushi::MessageInfo>> Roushi::messageTable = BuildMessageTable();

// Searches the declared names by value. Play relies on the exception to turn away a value that has
// no name.
const char* Roushi::NameOf(MessageType type) {
    for (const auto& entry : EngineEnumNames(type))
        if (entry.value == type) return entry.name.data();
    throw std::invalid_argument("Roushi message type out of range: " + std::to_string(static_cast<int>(type)));
}

Engine::Vector2 Roushi::StartPositionOf(PoseType pose) { return MotionOf(pose).start; }

void Roushi::Setup() {
    if (_roushiRoot) _roushiRoot->gameObject()->SetActive(false);
    for (const auto& image : _images)
        if (image) image->gameObject()->SetActive(false);
    if (_balloonRoot) _balloonRoot->gameObject()->SetActive(false);
    // Room for the longest line, so that no line of play grows the balloon's text.
    if (_balloonText) {
        std::size_t longest = 0;
        for (const auto& [type, lines] : messageTable)
            for (const MessageInfo& line : lines) longest = std::max(longest, Quillmoor::TextData::Get(line.messageId).size());
        _balloonText->ReserveText(longest);
    }
}

void Roushi::PrepareLines() {
    if (!_balloonText) return;
    for (const auto& [type, lines] : messageTable)
        for (const MessageInfo& line : lines) _balloonText->Prepare(Quillmoor::TextData::Get(line.messageId));
}

// Kills the sequence where Play would complete it, then clears the handle and returns to the
// hidden state of Setup.
void Roushi::Hide() {
    if (_sequence) {
        _sequence.Kill();
        _sequence = {};
    }
    Setup();
}

// The sequence does not deactivate the root when a line ends, so after a Play this stays true
// until Setup or Hide, unless a parent is inactive.
bool Roushi::isShown() const {
    const Engine::RectTransform* root = _roushiRoot.get();
    return root && root->gameObject()->activeInHierarchy();
}

void Roushi::Play(MessageType id) {
    const char* name = NameOf(id);  // rejects values outside the enumeration
    const auto found = messageTable.find(id);
    if (found == messageTable.end() || found->second.empty())
        throw std::invalid_argument(std::string("Roushi message without lines: ") + name);
    const std::vector<MessageInfo>& lines = found->second;
    const int count = static_cast<int>(lines.size());
    // A single line is taken without a draw, so it uses no number from the shared generator.
    // Otherwise the index runs from 0 to count - 1, for example 0, 1 or 2 for Wasshoi; this needs
    // a Range that leaves out its upper bound.
    const MessageInfo& info = count == 1 ? lines.front() : lines[Engine::Random::Range(0, count)];
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("roushi", {{"type", name}, {"messageId", info.messageId}, {"voiceId", info.voiceId}});
    Play(info);
}

void Roushi::Play(const MessageInfo& info) {
    // Looked up before anything changes, so a bad pose throws while the present line is still
    // untouched.
    const PoseMotion& motion = MotionOf(info.pose);
    if (_sequence) {
        // No queue: the newest line replaces the one on screen.
        _sequence.Complete();
        _sequence = {};
    }
    if (_roushiRoot) _roushiRoot->gameObject()->SetActive(true);
    if (_balloonRoot) _balloonRoot->gameObject()->SetActive(true);
    if (_balloonText) _balloonText->SetText(Quillmoor::TextData::Get(info.messageId));
    const int pose = static_cast<int>(info.pose);
    // The list of pictures must be in the order of PoseType, because the position is compared with
    // the pose's value. An empty slot is skipped.
    for (int i = 0; i < static_cast<int>(_images.size()); ++i)
        if (_images[i]) _images[i]->gameObject()->SetActive(i == pose);
    // Shrunk to nothing first, so the balloon stays unseen until the figure has arrived.
    if (_balloonRoot) _balloonRoot->SetLocalScale(Engine::Vector3::zero());
    // Voice 0 skips the whole block, so a clip already playing is not cut off by a line without a
    // voice.
    if (info.voiceId != 0) {
        if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) {
            sound->StopVoiceAll();
            sound->PlayVoice(std::to_string(info.voiceId));
        }
    }
    // Without both the figure and the balloon there is no movement and _sequence stays empty,
    // though the voice has already been started.
    if (!_roushiRoot || !_balloonRoot) return;

    Engine::RectTransform* root = _roushiRoot.get();
    Engine::Transform* balloon = _balloonRoot.get();
    root->SetAnchoredPosition(motion.start);
    _sequence = Engine::Tweens::Sequence();
    // The steps run one after another: slide in, open, hold, close, slide out. With 0.2 seconds
    // for each of the four movements, a line with a hold of 1.0 takes 1.8 seconds in all.
    _sequence.Append(Engine::DOAnchorPos(root, Engine::Vector2::zero(), kMoveTime).SetEase(motion.entry))
        .Append(Engine::DOScale(balloon, Engine::Vector3::one(), kBalloonTime).SetEase(Engine::Ease::OutQuad));
    // Gakkari trembles sideways through its hold. The shake lasts info.time, just as the plain
    // interval does, so the timing is the same for every pose.
    if (info.pose == PoseType::Gakkari)
        _sequence.Append(Engine::DOShakeAnchorPos(root, info.time, Engine::Vector2(1.0f, 0.0f), 10, 0.0f, false, true));
    else
        _sequence.AppendInterval(info.time);
    // Leaves in the reverse order of the entry. On completion the handle is cleared, which marks
    // him as idle.
    _sequence.Append(Engine::DOScale(balloon, Engine::Vector3::zero(), kBalloonTime).SetEase(Engine::Ease::InQuad))
        .Append(Engine::DOAnchorPos(root, motion.start, kMoveTime).SetEase(motion.exit))
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([this] { _sequence = {}; });
}

void Roushi::DeclareFields(Engine::FieldList<Roushi>& f) {
    f.Add("_roushiRoot", &Roushi::_roushiRoot)
        .Add("_images", &Roushi::_images)
        .Add("_balloonRoot", &Roushi::_balloonRoot)
        .Add("_balloonText", &Roushi::_balloonText);
}

}  // namespace Vornik
