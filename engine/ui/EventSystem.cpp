/*
 * Moves a single UI selection by keyboard and gamepad. OnEnable looks up the actions, and Update
 * turns them into Move, Submit and Cancel each frame. These steps collect the topmost layer's
 * buttons afresh when they need them, so no layout outlives a call. What lasts between frames is
 * the selection, the timing of a held direction and the frame in which Submit and Cancel are
 * ignored.
 */
#include "engine/ui/EventSystem.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputActionAsset.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// Enabled event systems, oldest first: the current one is the oldest, so a scene's own copy that is
// about to be removed does not take over from the one kept across loads.
std::vector<EventSystem*>& Enabled() {
    static std::vector<EventSystem*> list;
    return list;
}

// The navigable buttons of one canvas in drawing order, with their rectangles in screen pixels.
struct Entry {
    // A plain pointer, good only for the call that collected it; lasting selections are kept in a
    // Ref instead.
    Button* button;
    Rect rect;
    int order;
};

// Gathers from every eligible canvas first and drops the lower layers at the end, because the
// canvases may come in any sorting order. Only a canvas that yields a navigable button can raise
// top: with three buttons at order 0 and an empty canvas at order 10, the three remain.
void Collect(std::vector<Entry>& out) {
    out.clear();
    bool any = false;
    int top = std::numeric_limits<int>::min();
    for (Canvas* c : Canvas::enabledCanvases()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas() || c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        const float scale = c->scaleFactor();
        ui::VisitCanvas(*c, [&](SceneObject& o, const Rect& r) {
            Button* b = o.GetComponent<Button>();
            if (!b || !b->IsNavigable()) return;
            // Scaled from canvas units to pixels, so that buttons on canvases with different
            // scales can be compared.
            out.push_back({b, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}, c->sortingOrder});
            if (!any || c->sortingOrder > top) top = c->sortingOrder;
            any = true;
        });
    }
    std::erase_if(out, [top](const Entry& e) { return e.order != top; });
}

// Where a button of the topmost layer (sorting order `order`) sits even while it is scrolled out of
// its view: a selection a scroll view has carried off screen must still lead somewhere.
bool UnclippedRect(const Button& button, int order, Rect& out) {
    bool found = false;
    for (Canvas* c : Canvas::enabledCanvases()) {
        if (found) break;
        if (!c->isActiveAndEnabled() || !c->isRootCanvas() || c->renderMode != RenderMode::ScreenSpaceOverlay ||
            c->sortingOrder != order)
            continue;
        const float scale = c->scaleFactor();
        ui::VisitCanvasUnclipped(*c, [&](SceneObject& o, const Rect& r) {
            if (found || o.GetComponent<Button>() != &button) return;
            out = {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
            found = true;
        });
    }
    return found;
}

// One list shared by all callers to reuse its memory. Each Collect overwrites it, so entry
// pointers die at the next Collect, and nothing that may collect should run while the list is
// being walked.
std::vector<Entry>& Scratch() {
    static std::vector<Entry> entries;
    return entries;
}

const Entry* Find(const std::vector<Entry>& entries, const Button* b) {
    for (const Entry& e : entries)
        if (e.button == b) return &e;
    return nullptr;
}

// Screen y grows upwards here, matching the rectangles that Collect produces.
Vector2 DirectionVector(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left: return {-1.f, 0.f};
        case MoveDirection::Right: return {1.f, 0.f};
        case MoveDirection::Up: return {0.f, 1.f};
        case MoveDirection::Down: return {0.f, -1.f};
    }
    return {};
}

}  // namespace

void EventSystem::Describe(Schema<EventSystem>& s) {
    s.Field("actions", &EventSystem::actions);
    s.Field("firstSelected", &EventSystem::firstSelected);
    s.Field("repeatDelay", &EventSystem::repeatDelay);
    s.Field("repeatRate", &EventSystem::repeatRate);
    s.Operation("Submit", &EventSystem::Submit);
    s.Operation("Cancel", &EventSystem::Cancel);
}

EventSystem* EventSystem::current() {
    auto& list = Enabled();
    return list.empty() ? nullptr : list.front();
}

// Repeats the removal of OnDisable, which does nothing if the system has already left the list, so
// no dangling pointer stays behind.
EventSystem::~EventSystem() { std::erase(Enabled(), this); }

void EventSystem::OnEnable() {
    // The check prevents a double entry. A system that was disabled and enabled again joins at the
    // back and so counts as the youngest.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
    // Cleared first so that no action of an earlier asset survives when `actions` is now empty.
    m_navigate = m_submit = m_cancel = nullptr;
    if (InputActionAsset* a = actions.get()) {
        a->Enable();
        m_navigate = a->FindAction("Navigate");
        m_submit = a->FindAction("Submit");
        m_cancel = a->FindAction("Cancel");
    }
    m_holding = false;
}

void EventSystem::OnDisable() { std::erase(Enabled(), this); }

Button* EventSystem::selected() const { return m_selected.get(); }

// Reports null while the button's object is inactive but keeps m_selected, so the selection shows
// again once the object is active.
SceneObject* EventSystem::currentSelectedGameObject() const {
    Button* b = m_selected.get();
    // A button that has gone from the screen holds no selection.
    return b && b->sceneObject().activeInHierarchy() ? &b->sceneObject() : nullptr;
}

// An object without a Button clears the selection, just as null does.
void EventSystem::SetSelectedGameObject(SceneObject* object) { SetSelected(object ? object->GetComponent<Button>() : nullptr); }

void EventSystem::SetSelected(Button* button) { m_selected.Reset(button); }

Vector2 EventSystem::moveVector() const { return m_navigate ? m_navigate->ReadVector2() : Vector2::zero(); }

void EventSystem::Selectables(std::vector<Button*>& out) {
    out.clear();
    auto& entries = Scratch();
    Collect(entries);
    for (const Entry& e : entries) out.push_back(e.button);
}

Button* EventSystem::DefaultSelectable() const {
    // Being navigable is not enough: firstSelected must also be among the collected buttons, or a
    // button on a covered layer would take the selection.
    if (Button* f = firstSelected.get(); f && f->IsNavigable()) {
        auto& entries = Scratch();
        Collect(entries);
        if (Find(entries, f)) return f;
    }
    auto& entries = Scratch();
    Collect(entries);
    const Entry* best = nullptr;
    // Top edges within one pixel count as the same row, which absorbs rounding from scaling. With
    // tops at 700.4 and 700, the button at x 40 beats the one at x 300.
    for (const Entry& e : entries) {
        // Top row first, then leftmost.
        if (!best || e.rect.max().y > best->rect.max().y + 1.f ||
            (Mathf::Abs(e.rect.max().y - best->rect.max().y) <= 1.f && e.rect.x < best->rect.x))
            best = &e;
    }
    return best ? best->button : nullptr;
}

Button* EventSystem::FindSelectable(const Button& from, MoveDirection direction) {
    if (from.navigation == Navigation::Explicit) {
        const Ref<Button>& target = direction == MoveDirection::Left    ? from.selectOnLeft
                                    : direction == MoveDirection::Right ? from.selectOnRight
                                    : direction == MoveDirection::Up    ? from.selectOnUp
                                                                        : from.selectOnDown;
        // An explicit button never falls back to the geometric search; an empty or unusable target
        // means no move.
        Button* b = target.get();
        return b && b->IsNavigable() ? b : nullptr;
    }
    auto& entries = Scratch();
    Collect(entries);
    if (entries.empty()) return nullptr;
    Rect fromRect;
    // After Collect all entries share one sorting order, so the first one's names the layer to
    // search. A button missing from that layer as well has no starting point, and the move leads
    // nowhere.
    if (const Entry* self = Find(entries, &from)) fromRect = self->rect;
    else if (!UnclippedRect(from, entries.front().order, fromRect)) return nullptr;
    const Vector2 d = DirectionVector(direction);
    const Vector2 origin = fromRect.center();
    const Entry* best = nullptr;
    float bestCost = 0.f;
    for (const Entry& e : entries) {
        if (e.button == &from) continue;
        const Vector2 v = e.rect.center() - origin;
        const float along = Vector2::Dot(v, d);
        // Drops buttons that lie behind or level with the start, with half a pixel of tolerance.
        if (along <= 0.5f) continue;
        const float across = Mathf::Abs(d.x != 0.f ? v.y : v.x);
        // Straight ahead wins over far to the side.
        const float cost = along + 2.f * across;
        // Moving right from (100, 100), a button at (300, 100) costs 200, while a nearer one at
        // (160, 180) costs 60 + 2 * 80 = 220 and loses. On equal cost the one drawn earlier stays.
        if (!best || cost < bestCost) {
            best = &e;
            bestCost = cost;
        }
    }
    return best ? best->button : nullptr;
}

// Without a usable selection the step is spent on selecting the default button. If there is no
// button in the given direction, the selection stays where it is.
void EventSystem::Move(MoveDirection direction) {
    Button* current = m_selected.get();
    if (!current || !current->IsNavigable()) {
        SetSelected(DefaultSelectable());
        return;
    }
    if (Button* next = FindSelectable(*current, direction)) SetSelected(next);
}

// When nothing usable is selected, the first press only selects, so the player sees the target
// before a second press clicks it.
void EventSystem::Submit() {
    Button* current = m_selected.get();
    if (!current || !current->IsNavigable()) {
        SetSelected(DefaultSelectable());
        return;
    }
    current->Click();
}

// Only collected buttons are considered, so one with navigation None is not reached. The click
// comes after the loop because its handlers may cause another Collect, which rewrites the list.
void EventSystem::Cancel() {
    auto& entries = Scratch();
    Collect(entries);
    // The last cancel button drawn on the topmost layer.
    Button* target = nullptr;
    for (const Entry& e : entries)
        if (e.button->cancel) target = e.button;
    if (target) target->Click();
}

// m_ignoreFrame holds one frame number and so expires by itself; its initial value, the largest
// possible, matches no frame reached in practice.
void EventSystem::IgnoreSubmitAndCancelThisFrame() { m_ignoreFrame = Time::frameCount(); }

void EventSystem::Update() {
    // Without a Navigate action the whole update is skipped, Submit and Cancel included.
    if (!m_navigate) return;
    const Vector2 v = m_navigate->ReadVector2();
    const float now = Time::unscaledTime();
    // The stronger axis wins and an exact diagonal counts as horizontal, so one input gives one
    // direction.
    const bool horizontal = Mathf::Abs(v.x) >= Mathf::Abs(v.y);
    const float amount = horizontal ? Mathf::Abs(v.x) : Mathf::Abs(v.y);
    // Falling below half deflection ends the hold, so the next push moves at once without waiting
    // for a repeat.
    if (amount < 0.5f) {
        m_holding = false;
    } else {
        const MoveDirection dir = horizontal ? (v.x > 0 ? MoveDirection::Right : MoveDirection::Left)
                                             : (v.y > 0 ? MoveDirection::Up : MoveDirection::Down);
        // A change of direction counts as a new press, even if the stick never returned to the
        // centre.
        if (!m_holding || dir != m_heldDirection) {
            m_holding = true;
            m_heldDirection = dir;
            // The first repeat is timed from m_holdStart, later ones from m_lastMove. With the
            // defaults, a press at 10.0 moves at 10.0, then at about 10.5, 10.6 and 10.7, each on
            // the first frame that reaches the time.
            m_holdStart = m_lastMove = now;
            m_repeating = false;
            Move(dir);
        } else if (!m_repeating ? now - m_holdStart >= repeatDelay : now - m_lastMove >= repeatRate) {
            m_repeating = true;
            m_lastMove = now;
            Move(dir);
        }
    }
    // Placed after navigation, so an ignored frame still moves the selection.
    if (Time::frameCount() == m_ignoreFrame) return;
    // Runs after Move, so a direction and Submit pressed in the same frame act on the newly
    // selected button.
    if (m_submit && m_submit->WasPressedThisFrame()) Submit();
    if (m_cancel && m_cancel->WasPressedThisFrame()) Cancel();
}

}  // namespace engine
