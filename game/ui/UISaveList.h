#pragma once
// The mode screen: one save card per mode, card n showing slot n. On showing it makes sure every
// slot exists (a first launch writes all four, 0.05 s apart, each with its card's lock state), then
// fills the cards from the slots.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class UISaveCard;

class UISaveList : public engine::Component {
public:
    bool focusFirstElement = true;
    std::vector<engine::Ref<UISaveCard>> m_cardList;

    static void Describe(engine::Schema<UISaveList>& s);

    void LoadGameData();
    void UnlockMode(int mode);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;

private:
    engine::Sequence CreateRoutine();
    void DelayedLoadGameData() { LoadGameData(); }
};

}  // namespace KESTRELBAY::StrideKit
