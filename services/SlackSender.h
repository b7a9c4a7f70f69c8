#pragma once
#include <string>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Quillmoor {

// A chat message as the incoming webhook reads it.
struct PostData {
    std::string text;
    std::string username;

    // One compact JSON object: "text" first, then "username".
    std::string ToJson() const;
};

// Posts short text messages to a team-chat incoming webhook, for feedback and
// diagnostics. The webhook address and the sender name are deployment
// settings read from the environment ("VORNIK_SLACK_WEBHOOK",
// "VORNIK_SLACK_SENDER") when the sender wakes. The address holds the
// channel's secret, so it is never logged. At most one sender exists.
class SlackSender : public BehaviourBase {
    ENGINE_COMPONENT(SlackSender, BehaviourBase)
public:
    static constexpr const char* WebhookSetting = "VORNIK_SLACK_WEBHOOK";
    static constexpr const char* SenderSetting = "VORNIK_SLACK_SENDER";

    static SlackSender* Instance() { return _instance.get(); }

    void Awake() override;

    // Sends `input` as the message text with the configured sender name; the
    // post runs on this sender over later frames and logs its outcome.
    void PostText(const std::string& input);

    // Form-posts "Content-Type" and "text" = `json_data` to `url`, resuming
    // once the request has ended: "Post Failure" when no answer came,
    // "Post Success" otherwise (an error status included).
    static Engine::Routine Post(std::string url, std::string json_data);

    const std::string& username() const { return _username; }

    static void DeclareFields(Engine::FieldList<SlackSender>&);

private:
    static inline Engine::Ref<SlackSender> _instance;
    std::string _url;
    std::string _username;
};

void RegisterSystemServiceTypes();

}  // namespace Quillmoor
