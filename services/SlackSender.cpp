#include "services/SlackSender.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/Routines.h"
#include "services/WebFormPost.h"

namespace Quillmoor {

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string PostData::ToJson() const {
    nlohmann::ordered_json json;
    json["text"] = text;
    json["username"] = username;
    // Text typed by a person may hold broken UTF-8; it is sent with
    // replacement characters rather than failing the whole message.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void SlackSender::Awake() {
    if (_instance) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    BehaviourBase::Awake();
    _instance = this;
    Engine::Object::DontDestroyOnLoad(gameObject());
    _url = Setting(WebhookSetting);
    _username = Setting(SenderSetting);
}

void SlackSender::PostText(const std::string& input) {
    PostData data{input, _username};
    Engine::Routines::Start(this, Post(_url, data.ToJson()));
}

Engine::Routine SlackSender::Post(std::string url, std::string json_data) {
    WebFormPost request(url, {{"Content-Type", "application/json; charset=UTF-8"}, {"text", json_data}});
    WebFormPost* pending = &request;
    // Even an answer that is already there is taken on a later frame, so
    // callers always see the same order.
    co_await Engine::NextFrame();
    co_await Engine::WaitUntil([pending] { return pending->Poll(); });
    if (request.failed())
        Engine::Log::Info("Post Failure");
    else
        Engine::Log::Info("Post Success");
}

void RegisterSystemServiceTypes() { Engine::TypeRegistry::Register<SlackSender>(); }

void SlackSender::DeclareFields(Engine::FieldList<SlackSender>&) {}

}  // namespace Quillmoor
