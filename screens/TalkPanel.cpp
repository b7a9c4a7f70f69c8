/*
 * Runs one scripted talk at a time from a fixed table. Setup wires the buttons and records the
 * master's resting position, so it has to come before PlayIn, which places him relative to it.
 * PlayIn picks the entry and brings in its window; the player's presses then lead to a closing
 * tween whose completion calls onComplete. The handlers share _currentTalk, _messageIndex and
 * _isEnding, the last of which keeps a talk from ending twice. Closing the paper also holds the
 * interface's input lock, returned on completion, by the next PlayIn or on destruction.
 */
#include "screens/TalkPanel.h"

#include <stdexcept>
#include <string>

#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "services/SoundManager.h"
#include "ui/TextData.h"

namespace Vornik {

namespace {

using MessageInfo = TalkPanel::MessageInfo;
using TalkInfo = TalkPanel::TalkInfo;
using TalkType = TalkPanel::TalkType;
using WindowType = TalkPanel::WindowType;

constexpr const char* kPaperSe = "Paper";

MessageInfo Key(const char* key, int voiceId) { return MessageInfo{key, "", voiceId}; }
// The empty key makes SetTalkMessage show the text as it stands, and voice 0 makes it leave the
// voices alone.
MessageInfo Literal(const char* text) { return MessageInfo{"", text, 0}; }

std::vector<TalkInfo> BuildTalks() {
    return {
        {TalkType::Start1,
         WindowType::Normal,
         {Key("Message.2001", 2001), Key("Message.2002", 2002), Key("Message.2003", 2003)}},
        {TalkType::Start2, WindowType::Paper, {}},
        {TalkType::Start3, WindowType::Normal, {Key("Tutorial.LetsGo", 2004)}},
        {TalkType::GameEnd,
         WindowType::Normal,
         {Key("Message.5001", 5001), Key("Message.5002", 5002), Key("Message.5003", 5003)}},
        {TalkType::StartSurvival,
         WindowType::Normal,
         {Key("Message.7001", 7001), Key("Message.7002", 7002), Key("Message.7003", 7003), Key("Message.7004", 7004),
          Key("Message.7005", 7005)}},
        // Shown as written in every language: the hint of the hidden way into Survival.
        {TalkType::Doushitemo,
         WindowType::Normal,
         {Literal("ふむ？\nどうしても\n「免許皆伝」が取れないとな？"),
          Literal("ふむ？\nしかしサバイバルモードで\nどうしても\n遊びたいとな？"),
          Literal("この欲張りさんめ！\n貴様の尻を2つに\n割ってやろうか！"),
          Literal("と言いたい所だが…"),
          Literal("今回は、\nBrimboltという祭り\nせっかくあるのに遊べない\nのももったいない"),
          Literal("という事で、\n道場創設者から伝わった\n秘密の手紙を\n読んでやろうかの"),
          Literal("「キーボードの\n\u3000<color=#ff0000>左Ctrlと左Shiftを\n\u3000押しながら</color>\n\u3000選んでみよ」"),
          Literal("…との事じゃ\nわしには意味が分らんが\nお主なら分かるのでは\nないかな？")}},
    };
}

}  // namespace

const std::vector<TalkInfo>& TalkPanel::talks() {
    // Built on first use and kept until the program exits, so the pointer PlayIn stores in
    // _currentTalk stays valid.
    static const std::vector<TalkInfo> table = BuildTalks();
    return table;
}

const TalkInfo& TalkPanel::FindTalk(TalkType talkType) {
    // Iterates by reference because the match is returned by reference; a loop copy would dangle.
    for (const TalkInfo& talk : talks())
        if (talk.talkType == talkType) return talk;
    throw std::invalid_argument("TalkPanel: no talk of type " + std::to_string(static_cast<int>(talkType)));
}

void TalkPanel::Setup() {
    if (_skipButton) _skipButton->SetOnClick([this] { OnClickSkip(); });
    if (_screenTap) _screenTap->SetOnClick([this] { OnClickScreen(); });
    if (_readFinishButton) _readFinishButton->SetOnClick([this] { OnClickReadFinish(); });
    if (_type1Root) _type1Root->SetActive(false);
    if (_type2Root) _type2Root->SetActive(false);
    _messageIndex = 0;
    // Must be read while the master stands at his resting place, since every later slide is
    // measured from this point.
    if (_roushiRoot) _roushiDefaultAnchoredPosition = _roushiRoot->anchoredPosition();
}

// Null when either the paper root or its CanvasGroup is absent; SetPaperAlpha then does nothing.
Engine::UI::CanvasGroup* TalkPanel::PaperGroup() const {
    return _type2Root ? _type2Root->GetComponent<Engine::UI::CanvasGroup>() : nullptr;
}

void TalkPanel::SetPaperAlpha(float alpha) {
    if (Engine::UI::CanvasGroup* group = PaperGroup()) group->SetAlpha(alpha);
}

// Zero is the open position and -kPaperOffset the hidden one; x is forced to 0 on each call.
void TalkPanel::SetPaperY(float y) {
    if (_paperRoot) _paperRoot->SetAnchoredPosition(Engine::Vector2(0.0f, y));
}

// Adds the offset to the stored default, not to the current position, so repeated calls from a
// tween do not accumulate. With a default x of 100, offset -400 gives -300 and offset 0 gives 100
// again.
void TalkPanel::SetRoushiX(float offset) {
    if (_roushiRoot)
        _roushiRoot->SetAnchoredPosition(
            Engine::Vector2(_roushiDefaultAnchoredPosition.x + offset, _roushiDefaultAnchoredPosition.y));
}

// PlayIn calls this first, as a tween left from the previous talk would go on writing the same
// position or alpha as the new one.
void TalkPanel::KillTweens() {
    _roushiTween.Kill();
    _paperFadeTween.Kill();
    _paperMoveTween.Kill();
    _roushiTween = {};
    _paperFadeTween = {};
    _paperMoveTween = {};
}

void TalkPanel::PlayIn(TalkType talkType) {
    // Looked up before anything changes: if the type has no entry, the exception leaves the
    // running talk as it was.
    const TalkInfo& talk = FindTalk(talkType);
    KillTweens();
    // The previous paper may still have been closing, with the lock held.
    ReleaseLock();
    _currentTalk = &talk;
    _messageIndex = 0;
    _isEnding = false;

    if (talk.windowType == WindowType::Normal) {
        if (_type1Root) _type1Root->SetActive(true);
        if (_type2Root) _type2Root->SetActive(false);
        if (!talk.messages.empty()) SetTalkMessage(talk.messages[0]);
        // Skipping only makes sense with lines left to skip: Start1 has three and shows the
        // button, Start3 has one and hides it.
        if (_skipButton) _skipButton->gameObject()->SetActive(talk.messages.size() > 1);
        // Places the master at the start of the slide now, so he is not seen at rest before the
        // tween first updates.
        SetRoushiX(-kRoushiOffset);
        _roushiTween = Engine::Tweens::To([this](float x) { SetRoushiX(x); }, -kRoushiOffset, 0.0f, kDuration)
                           .SetEase(Engine::Ease::OutQuad)
                           .SetLink(gameObject());
        return;
    }

    if (_type1Root) _type1Root->SetActive(false);
    if (_type2Root) _type2Root->SetActive(true);
    if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kPaperSe);
    // The sheet starts transparent and 32 units low, matching the start values of both tweens
    // below.
    SetPaperAlpha(0.0f);
    SetPaperY(-kPaperOffset);
    _paperFadeTween =
        Engine::Tweens::To([this](float a) { SetPaperAlpha(a); }, 0.0f, 1.0f, kDuration).SetLink(gameObject());
    _paperMoveTween = Engine::Tweens::To([this](float y) { SetPaperY(y); }, -kPaperOffset, 0.0f, kDuration)
                          .SetEase(Engine::Ease::OutQuad)
                          .SetLink(gameObject());
}

void TalkPanel::SetTalkMessage(const MessageInfo& line) {
    if (_message) _message->SetText(line.messageId.empty() ? line.message : Quillmoor::TextData::Get(line.messageId));
    // A line without a voice does not stop the one already playing.
    if (line.voiceId != 0) {
        if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) {
            sound->StopVoiceAll();
            sound->PlayVoice(std::to_string(line.voiceId));
        }
    }
}

// Taps and skips belong to the Normal window: a paper talk has no lines to
// advance, and once a talk is ending a further tap would end it a second time.
void TalkPanel::OnClickScreen() {
    if (!_currentTalk || _currentTalk->windowType != WindowType::Normal || _isEnding) return;
    // The index may reach the number of lines: with three, taps take it to 1, 2 and then 3, which
    // has no line and ends the talk.
    ++_messageIndex;
    if (_messageIndex < static_cast<int>(_currentTalk->messages.size()))
        SetTalkMessage(_currentTalk->messages[static_cast<std::size_t>(_messageIndex)]);
    else
        PlayOut();
}

void TalkPanel::OnClickSkip() {
    if (!_currentTalk || _currentTalk->windowType != WindowType::Normal || _isEnding) return;
    // PlayOut does not stop voices itself, so a skipped line is silenced here; a tap past the last
    // line lets its voice run on.
    if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) sound->StopVoiceAll();
    PlayOut();
}

void TalkPanel::PlayOut() {
    if (_isEnding) return;
    _isEnding = true;
    // The talk can end during the slide in. That tween is stopped and the master put at rest, so
    // the exit always starts from offset 0.
    _roushiTween.Kill();
    SetRoushiX(0.0f);
    _roushiTween = Engine::Tweens::To([this](float x) { SetRoushiX(x); }, 0.0f, -kRoushiOffset, kDuration)
                       .SetEase(Engine::Ease::InQuad)
                       .SetLink(gameObject())
                       .OnComplete([this] {
                           // Cleared before Complete, because the owner may call PlayIn from there
                           // and store a new tween in this field.
                           _roushiTween = {};
                           Complete();
                       });
}

void TalkPanel::OnClickReadFinish() {
    if (!_currentTalk || _currentTalk->windowType != WindowType::Paper || _isEnding) return;
    _isEnding = true;
    // _lockedUi doubles as the record that the lock is held, so one Lock is matched by one Unlock.
    // Without a manager the paper closes unlocked.
    if (!_lockedUi) {
        _lockedUi = Quillmoor::UIManager::instance();
        if (_lockedUi) _lockedUi->InputLocker().Lock();
    }
    if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kPaperSe);
    _paperFadeTween.Kill();
    _paperMoveTween.Kill();
    SetPaperAlpha(1.0f);
    SetPaperY(0.0f);
    _paperMoveTween = Engine::Tweens::To([this](float y) { SetPaperY(y); }, 0.0f, -kPaperOffset, kDuration)
                          .SetEase(Engine::Ease::OutQuad)
                          .SetLink(gameObject());
    // Only the fade reports completion, so two tweens of equal length end the talk once.
    _paperFadeTween = Engine::Tweens::To([this](float a) { SetPaperAlpha(a); }, 1.0f, 0.0f, kDuration)
                          .SetLink(gameObject())
                          .OnComplete([this] {
                              _paperFadeTween = {};
                              // Unlocked before Complete, so that the owner's handler, which may
                              // start another talk or destroy the panel, runs with the lock
                              // already returned.
                              ReleaseLock();
                              Complete();
                          });
}

void TalkPanel::Complete() {
    // The owner may start the next talk from here, replacing onComplete:
    // call a copy so the running handler stays alive.
    if (auto done = onComplete) done();
}

void TalkPanel::ReleaseLock() {
    if (!_lockedUi) return;
    Engine::Ref<Quillmoor::UIManager> ui = _lockedUi;
    // Cleared before unlocking, which makes a second call return at the top without unlocking
    // again.
    _lockedUi = nullptr;
    if (ui) ui->InputLocker().Unlock();
}

void TalkPanel::OnDestroy() {
    // A panel destroyed while its paper closes must not keep the interface locked.
    ReleaseLock();
    PanelBase::OnDestroy();
}

// Registers the references to scene objects by name; the talk's progress, its tweens and the lock
// are not registered.
void TalkPanel::DeclareFields(Engine::FieldList<TalkPanel>& f) {
    f.Add("_type1Root", &TalkPanel::_type1Root)
        .Add("_roushiRoot", &TalkPanel::_roushiRoot)
        .Add("_message", &TalkPanel::_message)
        .Add("_screenTap", &TalkPanel::_screenTap)
        .Add("_skipButton", &TalkPanel::_skipButton)
        .Add("_type2Root", &TalkPanel::_type2Root)
        .Add("_paperRoot", &TalkPanel::_paperRoot)
        .Add("_readFinishButton", &TalkPanel::_readFinishButton);
}

}  // namespace Vornik
