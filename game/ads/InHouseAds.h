#pragma once
// The store pages the in-house promotion links to, in the order of its icons: configuration, in
// settings/InHouseAds.json, so a page can move without a new build.
//
//   {"type": "InHouseAds", "links": ["https://...", "https://..."]}

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"

#include <string>
#include <vector>

class InHouseAds : public engine::Asset {
public:
    std::vector<std::string> links;

    static void Describe(engine::Schema<InHouseAds>& s);
};
