#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The old master who comments on the player's attempts: on each message his
// figure slides into view in one of five poses, the balloon pops open with a
// localised line, a voice clip plays, and after the message's hold time he
// leaves again. The newest message always replaces the one playing. Messages
// run on real time, so they keep their pace while the game is slowed.
class Roushi : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(Roushi, Quillmoor::BehaviourBase)
public:
    enum class PoseType {
        Udegumi = 0,
        Gakkari = 1,
        Banzai = 2,
        Kamae = 3,
        Koshiate = 4,
    };
    friend ENGINE_ENUM_NAMES(PoseType, {PoseType::Udegumi, "Udegumi"}, {PoseType::Gakkari, "Gakkari"},
                             {PoseType::Banzai, "Banzai"}, {PoseType::Kamae, "Kamae"},
                             {PoseType::Koshiate, "Koshiate"})

    enum class MessageType {
        ChikaraKomero = 0,
        Wasshoi = 1,
        MouchoiOsoku = 2,
        MouchoiHayaku = 3,
        Yarisugi = 4,
        Madamada = 5,
        Shodan = 6,
        TapSurutoHajime = 7,
        Sokomade = 8,
        Hayasugi = 9,
        BonusMiss = 10,
        BonusGood = 11,
        BonusBad = 12,
        DontSurvival = 13,
    };
    friend ENGINE_ENUM_NAMES(MessageType, {MessageType::ChikaraKomero, "ChikaraKomero"},
                             {MessageType::Wasshoi, "Wasshoi"}, {MessageType::MouchoiOsoku, "MouchoiOsoku"},
                             {MessageType::MouchoiHayaku, "MouchoiHayaku"}, {MessageType::Yarisugi, "Yarisugi"},
                             {MessageType::Madamada, "Madamada"}, {MessageType::Shodan, "Shodan"},
                             {MessageType::TapSurutoHajime, "TapSurutoHajime"}, {MessageType::Sokomade, "Sokomade"},
                             {MessageType::Hayasugi, "Hayasugi"}, {MessageType::BonusMiss, "BonusMiss"},
                             {MessageType::BonusGood, "BonusGood"}, {MessageType::BonusBad, "BonusBad"},
                             {MessageType::DontSurvival, "DontSurvival"})

    // One line of the master.
    struct MessageInfo {
        PoseType pose = PoseType::Udegumi;
        std::string messageId;  // text key of the line
        float time = 0.0f;      // seconds the line stays up once the balloon is open
        int voiceId = 0;        // voice clip number; 0 plays no voice
    };

    static constexpr int kPoseCount = 5;
    // Canvas units the figure stands away from its place before entering and after leaving.
    static constexpr float kOffset = 300.0f;
    static constexpr float kMoveTime = 0.2f;
    static constexpr float kBalloonTime = 0.2f;

    // Every reaction of the master, in table order.
    static const std::map<MessageType, std::vector<MessageInfo>> messageTable;

    // The name of a message type ("Wasshoi"); std::invalid_argument outside the enumeration.
    static const char* NameOf(MessageType type);
    // Where the figure stands before it enters and after it leaves in a pose.
    static Engine::Vector2 StartPositionOf(PoseType pose);

    // Hides the figure, every pose picture and the balloon.
    void Setup();
    // Lays the balloon out once with each of his lines in the current
    // language, so that showing one in play rasterises and grows nothing.
    void PrepareLines();
    // Plays one of the type's lines, drawn from the shared random generator;
    // std::invalid_argument for a value outside the enumeration.
    void Play(MessageType id);
    // Plays the given line, completing the one playing at once.
    void Play(const MessageInfo& info);

    // Takes him off the screen at once, the line playing dropped: another
    // master (the closing talk's) takes over.
    void Hide();
    // The figure is on the screen (shown, whether or not a line plays).
    bool isShown() const;

    // The message now playing (inactive when he is idle).
    const Engine::Tween& sequence() const { return _sequence; }

private:
    Engine::Ref<Engine::RectTransform> _roushiRoot;
    std::vector<Engine::Ref<Engine::UI::Image>> _images;
    Engine::Ref<Engine::RectTransform> _balloonRoot;
    Engine::Ref<Quillmoor::UiTextBase> _balloonText;
    Engine::Tween _sequence;

    static void DeclareFields(Engine::FieldList<Roushi>& f);
};

}  // namespace Vornik
