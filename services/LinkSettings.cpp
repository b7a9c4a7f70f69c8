/*
 * Gathers the link addresses of this run in layers: built-in defaults, then the content asset,
 * then the user's config file. Load builds a fresh object and runs Apply once for each source it
 * finds, so a later source replaces just the keys it names. Current keeps the result in one static
 * slot until Reload fills it again.
 */
#include "services/LinkSettings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"

namespace Vornik {

namespace {

// An empty optional means nothing has been loaded yet. The slot is created on the first call, so
// it does not depend on the order in which other statics start.
std::optional<LinkSettings>& CurrentSlot() {
    static std::optional<LinkSettings> current;
    return current;
}

// Paths are appended to these addresses, which therefore end without a slash.
std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

// The reference points into the slot, and Reload assigns to the same object, so a caller that
// holds on to it sees the new values.
const LinkSettings& LinkSettings::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = Load();
    return *slot;
}

void LinkSettings::Reload() { CurrentSlot() = Load(); }

std::filesystem::path LinkSettings::ConfigFilePath() {
    // A variable that is set but empty counts as unset, here and for the two below. A named path
    // is taken as it is, even if no such file exists.
    if (const char* named = std::getenv("VORNIK_CONFIG"); named && *named) return named;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "vornik" / "settings.json";
    const char* home = std::getenv("HOME");
    // Without a home directory the path is built from the current directory.
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".config" / "vornik" / "settings.json";
}

LinkSettings LinkSettings::Load() {
    LinkSettings settings;
    if (auto asset = Engine::Resources::Load<Engine::TextAsset>(kContentPath))
        settings.Apply(asset->text(), std::string(kContentPath) + ".json");

    std::filesystem::path config = ConfigFilePath();
    std::error_code ec;
    // The error_code overload does not throw on a path that cannot be examined; such a path, like
    // a missing file, leaves the earlier values without a message.
    if (std::filesystem::is_regular_file(config, ec)) {
        std::ifstream in(config, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad())
            Engine::Log::Error("Config file {} cannot be read; the built-in links stay", config.string());
        else
            settings.Apply(text.str(), config.string());
    }
    return settings;
}

bool LinkSettings::Apply(std::string_view json, const std::string& source) {
    // With exceptions turned off, broken text yields a discarded value, which the next test
    // catches before any setter has run.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Engine::Log::Error("Settings file {} is not a JSON object; its links are ignored", source);
        return false;
    }
    // Each key stands alone: one that is missing or not a string keeps its earlier value, and the
    // others are still taken.
    auto take = [&](const char* key, auto&& set) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_string()) {
            Engine::Log::Error("Settings file {}: \"{}\" is not a string; it is ignored", source, key);
            return;
        }
        set(it->template get<std::string>());
    };
    take("shareUrl", [this](std::string v) { SetShareUrl(std::move(v)); });
    take("storeUrl", [this](std::string v) { SetStoreUrl(std::move(v)); });
    take("siteUrl", [this](std::string v) { SetSiteUrl(std::move(v)); });
    take("developerId", [this](std::string v) { SetDeveloperId(std::move(v)); });
    // True means the text was a JSON object, even if none of its keys was used.
    return true;
}

void LinkSettings::SetShareUrl(std::string url) { _shareUrl = WithoutTrailingSlash(std::move(url)); }
void LinkSettings::SetStoreUrl(std::string url) { _storeUrl = WithoutTrailingSlash(std::move(url)); }
void LinkSettings::SetSiteUrl(std::string url) { _siteUrl = WithoutTrailingSlash(std::move(url)); }

// Joined without a check, which works because the setter has removed trailing slashes.
std::string LinkSettings::PrivacyPolicyUrl() const { return _siteUrl + "/PrivacyPolicy/top.html"; }

}  // namespace Vornik
