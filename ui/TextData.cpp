/*
 * Serves interface texts by key from a JSON table chosen by the device's language. Get asks
 * GetCurrentTextData for the table, which reuses the one in the shared state while the language
 * code is unchanged and otherwise loads and parses the file for the new code. Find then goes
 * through an index of positions that has to be rebuilt whenever the pairs change.
 */
#include "ui/TextData.h"

#include <stdexcept>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/JsonUtility.h"
#include "ui/CompositeFormat.h"
#include "ui/SystemLanguage.h"

namespace Quillmoor {

namespace {

// Get returns a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;

// The table in use: the code it was loaded for and the file it came from
// (kept also when that file did not parse, so it is reported only once).
struct Current {
    std::string code;
    std::shared_ptr<Engine::TextAsset> source;
    std::shared_ptr<const TextData> table;
};

Current& State() {
    static Current state;
    return state;
}

}  // namespace

std::shared_ptr<const TextData> TextData::Parse(std::string_view json) {
    auto table = std::make_shared<TextData>(Engine::JsonUtility::FromJson<TextData>(json));
    table->Reindex();
    return table;
}

void TextData::Reindex() {
    _index.clear();
    _index.reserve(textPairs.size());
    // emplace keeps an existing key, so the earliest entry stays.
    for (std::size_t i = 0; i < textPairs.size(); ++i) _index.emplace(textPairs[i].key, i);
}

const std::string* TextData::Find(std::string_view key) const {
    auto found = _index.find(key);
    // The bounds check covers a textPairs list that was shortened after the last Reindex.
    if (found == _index.end() || found->second >= textPairs.size()) return nullptr;
    return &textPairs[found->second].text;
}

Language TextData::GetCurrentLanguage() {
    static const std::unordered_map<std::string, Language, KeyHash, std::equal_to<>> systemToLanguage{
        {"ja", Language::Ja},
        {"en", Language::En},
        {"ko", Language::En},
    };
    // Korean is mapped to En above, so this lookup never yields Language::Ko; the Ko case of
    // GetLanguageString serves only callers that pass it themselves.
    auto found = systemToLanguage.find(SystemLanguage::Current());
    return found == systemToLanguage.end() ? Language::Ja : found->second;
}

const std::string& TextData::GetLanguageString(Language language) {
    static const std::string ja = "ja", en = "en";
    switch (language) {
        case Language::Ja: return ja;
        case Language::En: return en;
        case Language::Ko: return ja;
    }
    throw std::invalid_argument("Language out of range: " + std::to_string(static_cast<int>(language)));
}

const TextData* TextData::GetCurrentTextData() {
    Current& state = State();
    const std::string& code = GetCurrentLanguageString();
    if (state.table && state.code == code) return state.table.get();

    const std::string path = CompositeFormat::Format("Fonts/TextData{0}", code);
    auto asset = Engine::Resources::Load<Engine::TextAsset>(path);
    if (!asset) {
        state = Current{};
        return nullptr;
    }
    // Reached with an unchanged asset and code when the earlier parse failed: the answer is still
    // null, without parsing or logging again.
    if (asset == state.source && state.code == code) return state.table.get();
    // Source and code are stored before parsing, so that a file that fails is remembered too.
    state.source = asset;
    state.code = code;
    try {
        state.table = Parse(asset->text());
    } catch (const std::exception& e) {
        // Without the reset, the previous language's table would be returned under the new code.
        state.table.reset();
        Engine::Log::Error("Text table {} could not be read: {}", path, e.what());
    }
    // The shared state owns the table, so this pointer, and a reference handed out by Get, may
    // dangle after a language change or ClearCache.
    return state.table.get();
}

const std::string& TextData::Get(std::string_view key) {
    const TextData* table = GetCurrentTextData();
    if (!table) return kEmpty;
    const std::string* text = table->Find(key);
    return text ? *text : kEmpty;
}

void TextData::ClearCache() { State() = Current{}; }

void TextData::TextPair::DeclareFields(Engine::FieldList<TextPair>& f) {
    f.Add("key", &TextPair::key).Add("text", &TextPair::text);
}

void TextData::DeclareFields(Engine::FieldList<TextData>& f) {
    f.Add("createSdfFontName", &TextData::createSdfFontName)
        .Add("baseSdf", &TextData::baseSdf)
        .Add("language", &TextData::language)
        .Add("textPairs", &TextData::textPairs);
}

}  // namespace Quillmoor
