/*
 * Builds one set of link addresses in layers: a fresh LinkSettings holds the defaults, then Load
 * runs Apply over it with the content text and after that with the user's config, so the later
 * source wins for each key it names. Current keeps the result in a single slot, filled on first
 * use and overwritten by Reload. Addresses from files and from the setters pass through
 * SetAddress, except an empty board address, which clears its slot directly.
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
#include "services/WebAddress.h"

namespace Quillmoor {

namespace {

// The empty optional means not loaded yet. Reload assigns into the same object, so a reference
// obtained from Current stays valid and then shows the new values.
std::optional<LinkSettings>& CurrentSlot() {
    static std::optional<LinkSettings> current;
    return current;
}

// Paths are appended to these addresses, which therefore end without a slash.
std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A missing file is normal and passes without a message; the is_regular_file test in Load then
// skips it. The error-code overload keeps a failed lookup from throwing.
bool IsRegularOrMissing(const std::filesystem::path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return true;
    if (std::filesystem::is_regular_file(status)) return true;
    Engine::Log::Warning("Config file {} is {}, not a file; it is ignored", path.string(),
                         std::filesystem::is_directory(status) ? "a directory" : "something else");
    return false;
}

}  // namespace

const LinkSettings& LinkSettings::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = Load();
    return *slot;
}

void LinkSettings::Reload() { CurrentSlot() = Load(); }

// A variable set to empty text counts as unset, and a relative XDG_CONFIG_HOME is passed over in
// favour of HOME. Without HOME the path starts at the current directory.
std::filesystem::path LinkSettings::ConfigFilePath() {
    if (const char* named = std::getenv("VORNIK_CONFIG"); named && *named) return named;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "vornik" / "settings.json";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".config" / "vornik" / "settings.json";
}

LinkSettings LinkSettings::Load() {
    LinkSettings settings;
    if (auto asset = Engine::Resources::Load<Engine::TextAsset>(kContentPath))
        settings.Apply(asset->text(), std::string(kContentPath) + ".json");

    std::filesystem::path config = ConfigFilePath();
    std::error_code ec;
    if (IsRegularOrMissing(config) && std::filesystem::is_regular_file(config, ec)) {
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
    // With exceptions turned off, a syntax error yields a discarded value, which is tested before
    // any slot is changed.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Engine::Log::Error("Settings file {} is not a JSON object; its links are ignored", source);
        return false;
    }
    // Each key stands alone: an absent or non-string one leaves its slot as it was and the
    // remaining keys are still taken.
    auto take = [&](const char* key, auto&& set) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_string()) {
            Engine::Log::Error("Settings file {}: \"{}\" is not a string; it is ignored", source, key);
            return;
        }
        set(it->template get<std::string>());
    };
    take("shareUrl", [&](std::string v) { SetAddress(_shareUrl, std::move(v), "shareUrl", source); });
    take("storeUrl", [&](std::string v) { SetAddress(_storeUrl, std::move(v), "storeUrl", source); });
    take("siteUrl", [&](std::string v) { SetAddress(_siteUrl, std::move(v), "siteUrl", source); });
    take("developerId", [this](std::string v) { SetDeveloperId(std::move(v)); });
    take("boardUrl", [&](std::string v) {
        if (v.empty())
            _boardUrl.clear();
        else
            SetAddress(_boardUrl, std::move(v), "boardUrl", source);
    });
    // True says only that the text was an object; a refused address or a skipped key does not
    // change it.
    return true;
}

bool LinkSettings::SetAddress(std::string& slot, std::string url, const char* key, const std::string& source) {
    std::string why;
    auto address = WebAddress::Parse(url, &why);
    // A path appended to a base ending in "?a=1" would become part of the query instead of the
    // path.
    if (address && address->rest().find_first_of("?#") != std::string::npos) {
        address.reset();
        why = "paths are appended to it, so it takes no query or fragment";
    }
    if (!address) {
        Engine::Log::Warning("{}: \"{}\" is not a usable web address ({}); the earlier one stays", source, key,
                             why.empty() ? "no host" : why);
        return false;
    }
    // Stripped only once the address is accepted: an ending of "/app//" is stored as "/app", so
    // appending a path that begins with a slash does not double it.
    slot = WithoutTrailingSlash(std::move(url));
    return true;
}

bool LinkSettings::SetShareUrl(std::string url) { return SetAddress(_shareUrl, std::move(url), "shareUrl", "Link settings"); }
bool LinkSettings::SetStoreUrl(std::string url) { return SetAddress(_storeUrl, std::move(url), "storeUrl", "Link settings"); }
bool LinkSettings::SetSiteUrl(std::string url) { return SetAddress(_siteUrl, std::move(url), "siteUrl", "Link settings"); }

bool LinkSettings::SetBoardUrl(std::string url) {
    if (url.empty()) {
        _boardUrl.clear();
        return true;
    }
    return SetAddress(_boardUrl, std::move(url), "boardUrl", "Link settings");
}

std::string LinkSettings::PrivacyPolicyUrl() const { return _siteUrl + kPrivacyPolicyPath; }

}  // namespace Quillmoor
