#pragma once
#include <string>
#include <string_view>

namespace Quillmoor {

// The host folder of files shipped beside the content (asset bundles), by
// default "StreamingAssets" in the content root.
class StreamingAssets {
public:
    // Absolute host path, without a trailing slash.
    static std::string path();
    // Overrides the folder (tests, tools); empty goes back to the default.
    static void SetPath(std::string hostPath);

    // "file:///" + path() + "/AssetBundles/" + name.
    static std::string AssetBundleUri(std::string_view name);
    // Whether `name` stays inside the folder it is looked up in (no "..",
    // no host or drive paths).
    static bool IsSafeRelativeName(std::string_view name);

private:
    static inline std::string _override;
};

}  // namespace Quillmoor
