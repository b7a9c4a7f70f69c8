#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Quillmoor {

// The web addresses the framework and the game link to, read here and
// nowhere else: the social network's share address,
// the app store, the maker's site and the maker's developer identifier in the
// store. The content file "Settings/Links" gives the build's values; the
// user's config file ($VORNIK_CONFIG, else $XDG_CONFIG_HOME/vornik/settings.json,
// else ~/.config/vornik/settings.json) may override them key by key. Keys:
// "shareUrl", "storeUrl", "siteUrl", "developerId", "boardUrl" (the online
// leaderboard server; empty: no online board); other keys of the config
// file belong to other settings and are ignored. A file that does not parse,
// or a key whose value is not a string, is logged as an error naming the file
// and leaves the earlier value in place; so does an address that is not an
// http or https address with a host (see WebAddress), with a warning. A
// config path that names a directory is reported and ignored.
class LinkSettings {
public:
    static constexpr const char* kContentPath = "Settings/Links";
    static constexpr const char* kDefaultShareUrl = "https://twitter.com";
    static constexpr const char* kDefaultStoreUrl = "https://play.google.com";
    static constexpr const char* kDefaultSiteUrl = "https://quillmoor.example";
    static constexpr const char* kDefaultDeveloperId = "Quillmoor";
    // The server `make board` starts on this machine.
    static constexpr const char* kDefaultBoardUrl = "http://127.0.0.1:8080";
    static constexpr const char* kPrivacyPolicyPath = "/PrivacyPolicy/top.html";

    // The values of this run, read on first use.
    static const LinkSettings& Current();
    // Reads the files again (after the environment or the content changed).
    static void Reload();

    // Built-in defaults, then the content file, then the user's config file.
    static LinkSettings Load();
    // The user's config file, whether or not it exists.
    static std::filesystem::path ConfigFilePath();

    // Overrides the values named in `json`; `source` names it in messages.
    // False (and nothing changed) when the text is not a JSON object.
    bool Apply(std::string_view json, const std::string& source);

    // Scheme, host and perhaps a path, without a trailing slash.
    const std::string& shareUrl() const { return _shareUrl; }
    const std::string& storeUrl() const { return _storeUrl; }
    const std::string& siteUrl() const { return _siteUrl; }
    const std::string& developerId() const { return _developerId; }
    // The online leaderboard server; empty when the game plays offline.
    const std::string& boardUrl() const { return _boardUrl; }

    // False, with a warning and the earlier value kept, for anything but an
    // http or https address with a host and no query or fragment.
    bool SetShareUrl(std::string url);
    bool SetStoreUrl(std::string url);
    bool SetSiteUrl(std::string url);
    void SetDeveloperId(std::string id) { _developerId = std::move(id); }
    // An empty address turns the online board off.
    bool SetBoardUrl(std::string url);

    // The maker's privacy-policy page.
    std::string PrivacyPolicyUrl() const;

private:
    static bool SetAddress(std::string& slot, std::string url, const char* key, const std::string& source);

    std::string _shareUrl = kDefaultShareUrl;
    std::string _storeUrl = kDefaultStoreUrl;
    std::string _siteUrl = kDefaultSiteUrl;
    std::string _developerId = kDefaultDeveloperId;
    std::string _boardUrl = kDefaultBoardUrl;
};

}  // namespace Quillmoor
