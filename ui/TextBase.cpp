/*
 * Strips tags on reading; a tag broken across lines stays.
 */
#include "ui/TextBase.h"

#include <regex>

namespace Quillmoor {

std::string TextBase::text() const {
    static const std::regex tag("<.*?>");
    return std::regex_replace(Text::text(), tag, "");
}

}  // namespace Quillmoor
