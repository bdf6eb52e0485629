/*
 * Gives the text enums their names and registers a label's fields with its schema, after those of
 * Graphic.
 */
#include "engine/ui/Text.h"

#include "engine/assets/Schema.h"

namespace engine {

const std::vector<std::pair<const char*, TextAnchor>>& EnumTraits<TextAnchor>::entries() {
    // Built on the first call and returned by reference afterwards. Pairs may stand in any order
    // here, but the enumerators may not: LayoutText takes the column from value % 3 and the row
    // from value / 3, so MiddleRight, 5, gives column 2 and row 1.
    static const std::vector<std::pair<const char*, TextAnchor>> k{
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return k;
}

const std::vector<std::pair<const char*, FontStyle>>& EnumTraits<FontStyle>::entries() {
    static const std::vector<std::pair<const char*, FontStyle>> k{{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}};
    return k;
}

void Text::Describe(Schema<Text>& s) {
    s.Base<Graphic>();
    s.Field("text", &Text::text);
    s.Field("fontSize", &Text::fontSize);
    s.Field("alignment", &Text::alignment);
    s.Field("fontStyle", &Text::fontStyle);
    s.Field("wrap", &Text::wrap);
    s.Field("lineSpacing", &Text::lineSpacing);
    s.Field("outlineWidth", &Text::outlineWidth);
    s.Field("outlineColor", &Text::outlineColor);
}

}  // namespace engine
