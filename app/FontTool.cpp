// stride fonts bake: every glyph of both UI fonts baked into the caches the game ships in its asset folder
// (fonts/, or --out), so that a first start on a fresh data folder finds the menu's glyphs already there.
// Run it again when the fonts or the bake settings change: a cache that no longer fits is not used.

#include "app/Options.h"
#include "engine/core/Application.h"
#include "engine/ui/Font.h"

#include <filesystem>
#include <iostream>
#include <string>

int RunFontTool(const Options& o) {
    namespace fs = std::filesystem;
    const fs::path out = !o.fontsOut.empty() ? fs::path(o.fontsOut)
                         : (o.assetDir.empty() ? engine::Application::DefaultAssetPath() : fs::path(o.assetDir)) / "fonts";
    int rc = 0;
    for (const char* path : {engine::Font::k_regularPath, engine::Font::k_boldPath}) {
        std::string error;
        const auto font = engine::Font::Load(path, error);
        if (!font) {
            std::cerr << "stride: " << error << "\n";
            rc = 1;
            continue;
        }
        font->BakeAll();
        const fs::path file = out / engine::Font::CacheFileName(path);
        if (!font->WriteCache(file)) {
            std::cerr << "stride: cannot write " << file.string() << "\n";
            rc = 1;
            continue;
        }
        std::cout << file.string() << "\n";
    }
    return rc;
}
