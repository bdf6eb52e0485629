// Ten minutes of the endless mode, headless, as a player would run it: an autopilot walks the night
// run's course on a fixed seed, jumping where the ground ends, a wall or a hazard comes or a star hangs
// above; a death is paid from retries topped up, so the run lasts the full ten minutes. After the
// first 20 s (the authored stretch, the pool made, the first chunks laid) it prints the real-time
// factor (simulated time over wall time, from the median frame and from the mean), heap allocations
// per frame (ours and Bullet's apart, how many frames allocated at all, and what a frame costs where no
// coin was picked up and no chunk laid), the slowest frames, and the process's memory
// after the first minute and at the end: the pool takes chunks back behind the player, so neither the
// chunk count nor the memory grows with distance.
//
//   runner_bench [--minutes M] [--seed N] [--level L] [--assets DIR]
// Exits 1 when the run could not start or the autopilot stopped advancing.

#include "game/GameClasses.h"
#include "game/flow/Game.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelScore.h"
#include "game/flow/Modes.h"
#include "game/objects/Hazard.h"
#include "game/objects/Spring.h"
#include "game/objects/Star.h"
#include "game/player/Player.h"
#include "game/runner/RunnerCourse.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "engine/services/ServiceHub.h"

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace KESTRELBAY::StrideKit;
using Clock = std::chrono::steady_clock;

using bench::g_bulletAllocations;

// Simulated seconds handed to each rt.Frame call, whatever the call costs. The real-time factor
// divides it by the median frame: a median of 100 us gives 16,667 / 100, about 167x.
constexpr double k_dt = 1.0 / 60.0;
// 20 s at 60 frames a second, so frames 0 to 1199 go unmeasured. The shortest run accepted, half a
// minute, has 1800 frames and still leaves 600 to measure.
constexpr uint64_t k_warmFrames = 20 * 60;

// Resident memory of this process in KiB.
long ResidentKiB() {
    // The second field of statm is the resident set, counted in pages; the first is read only to
    // get past it. With 4096-byte pages, 25,000 of them give 25,000 * 4 = 100,000 KiB. If the file
    // cannot be opened, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Walks forward and jumps at what a player jumps at. Its buffers are made once.
class Autopilot {
public:
    // Call it once before each frame, because m_hold and m_cooldown count calls. A jump of 18
    // decided at frame N keeps Space down for frames N to N+17. The cooldown of 24 then leaves it
    // up for six frames before the next decision at N+24, so the next jump is a new press and not
    // a longer hold.
    void Drive(Runtime& rt, Player& player, uint64_t frame) {
        Keyboard& keys = InputSystem::Get().keyboard();
        // For the first half second no key is down and no jump is decided.
        const bool go = frame >= 30;
        if (go && player.isGrounded() && m_cooldown <= 0 && m_hold == 0) {
            const int hold = JumpFor(rt, player);
            if (hold > 0) {
                m_hold = hold;
                m_cooldown = hold + 6;
            }
        }
        keys.SetKey(Key::D, go);
        keys.SetKey(Key::Space, m_hold > 0);
        if (m_hold > 0) --m_hold;
        if (m_cooldown > 0) --m_cooldown;
    }

private:
    // Triggers are left out, so a ray passing through one still finds the solid surface below it,
    // and a trigger alone does not count as ground.
    static bool Down(Vector3 from, float length, RaycastHit& hit) {
        return Physics::Raycast(from, {0, -1, 0}, hit, length, Layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    }
    static bool IsSpring(const RaycastHit& hit) { return hit.collider && hit.collider->GetComponent<Spring>(); }

    // Frames to hold the jump (0: no jump).
    int JumpFor(Runtime& rt, Player& player) {
        const Vector3 p = player.transform().position();
        // Takes the player's position to be one unit above the soles; the probe heights below are
        // measured from here.
        const float feet = p.y - 1;
        RaycastHit hit;
        // The ray starts 1.6 above the feet and is 3.1 long, so it ends 1.5 below them. With
        // ground 1 lower at 0.75 ahead the player walks on; with ground 2 lower, nothing is hit
        // and it counts as a gap.
        const bool ground = Down({0, feet + 1.6f, p.z + 0.75f}, 3.1f, hit);
        bool spring = ground && IsSpring(hit);
        // Eight short rays, from 0 to 1.75 ahead, each from 0.5 above the feet to 0.5 below. They
        // reuse hit, which is why the ground result was stored before this loop.
        for (float dz = 0; dz < 2.f && !spring; dz += 0.25f)
            if (Down({0, feet + 0.5f, p.z + dz}, 1.f, hit) && IsSpring(hit)) spring = true;
        // Has to stay ahead of the gap test: with a spring in reach, the player walks on even
        // where the ground ends behind it.
        if (spring) return 0;
        if (!ground) return 18;
        // Rays from 0.3 to 1.05 ahead, the lowest first. Triggers are included here, unlike in
        // Down, so that a hazard whose collider is a trigger is seen too. The first solid or
        // hazard hit decides, and the heights above it are not tried.
        for (float height : {0.15f, 0.45f, 0.9f}) {
            RaycastHit wall;
            if (!Physics::Raycast({0, feet + height, p.z + 0.3f}, {0, 0, 1}, wall, 0.75f, Layers::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Collide))
                continue;
            const bool hazard = wall.collider->GetComponent<Hazard>() != nullptr;
            // A trigger that is no hazard does not call for a jump, so the next height is tried.
            if (wall.collider->isTrigger && !hazard) continue;
            if (hazard) return 18;
            RaycastHit top;
            // Looks down from 4.5 above the feet, a little behind the face of the wall, to find
            // its top. A top 0.8 above the feet gets the short press of 7 frames; one at 1.5, or
            // none found, gets the full 18.
            const bool low = Down({0, feet + 4.5f, p.z + 1.3f}, 5.f, top) && top.point.y - feet < 1.3f;
            return low ? 7 : 18;
        }
        // Clearing keeps the capacity, so the search can reuse the buffer. That matters to the
        // figures: what the autopilot allocates after the warm-up is part of the total in the
        // final report.
        m_stars.clear();
        rt.FindObjectsOfType(m_stars);
        for (const Star* s : m_stars) {
            const Vector3 at = s->transform().position();
            // With the player at y 1 and z 10, a star at y 2.5 and z 11 is 1.5 above and 1 ahead,
            // so it is jumped for. At z 12 it is still too far off and waits for a later frame.
            if (at.y > p.y + 1.2f && at.z - p.z > 0.6f && at.z - p.z < 1.6f) return 18;
        }
        return 0;
    }

    int m_hold = 0, m_cooldown = 0;
    // The eight null entries only give the buffer its first capacity; JumpFor clears them before
    // it reads the list.
    std::vector<Star*> m_stars = std::vector<Star*>(8);
};

}  // namespace

int main(int argc, char** argv) {
    bench::CountBulletAllocations();
    double minutes = 10;
    uint64_t seed = 1;
    int level = 0;
    fs::path assets = Application::DefaultAssetPath();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Text that is not a number reads as 0 and is raised to the lower limit of 0.5.
        if (a == "--minutes" && i + 1 < argc) minutes = std::clamp(std::atof(argv[++i]), 0.5, 120.0);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else {
            std::fprintf(stderr, "usage: runner_bench [--minutes M] [--seed N] [--level L] [--assets DIR]\n");
            return 2;
        }
    }
    RegisterGameClasses();
    Log::SetMinLevel(LogLevel::Error);
    // The process id keeps benchmarks running at the same time out of each other's saves. Anything
    // left under the same name is deleted first, so the run starts without an old slot.
    const fs::path data = fs::temp_directory_path() / ("runner_bench." + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Application::SetPersistentDataPath(data);
    // As `stride --seed N` does.
    Random::Global().Seed(seed);
    // The seeds are set before the Runtime is built and the scene loaded, so that whatever is
    // drawn during loading already follows them.
    ServiceHub::SetSeedOverride(seed);
    RunnerCourse::SetSeedOverride(seed);

    int status = 0;
    {
        // The Runtime lives in this inner block, so on the normal way out it is destroyed before
        // the data folder is deleted below.
        RuntimeOptions ro;
        ro.assetRoot = assets;
        Runtime rt(ro);
        std::vector<AssetError> errors;
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        Screen::SetSize(1280, 720);
        Game* game = nullptr;
        if (rt.sceneManager().LoadSceneNow("gameplay", errors)) game = Game::instance();
        if (!game || !GameSaver::instance()) {
            std::fprintf(stderr, "runner_bench: cannot load the gameplay scene\n");
            return 1;
        }
        game->CurrentMode = INFINITE_RUNNER;
        GameData slot = GameData::Create(ModeText(INFINITE_RUNNER));
        GameSaver::instance()->Save(slot, INFINITE_RUNNER);
        game->LoadState(INFINITE_RUNNER, slot);
        // Set after LoadState, so that nothing in that call can replace the level asked for.
        game->CurrentLevelNumber = level;
        Application::SetPlaying(true);

        Autopilot pilot;
        const uint64_t frames = static_cast<uint64_t>(minutes * 60 * 60);
        std::vector<double> times;
        // Room for every frame at once: 10 minutes are 36,000 entries. Growing in the loop would
        // add the benchmark's own allocations and copying to the totals.
        times.reserve(static_cast<size_t>(frames));
        uint64_t ours = 0, bullet = 0, allocatingFrames = 0, worstFrame = 0, quietFrames = 0, quietAllocations = 0;
        uint64_t quietOurs = 0, quietOursFrames = 0;
        long residentAtMinute = 0;
        int instancesAtStart = 0, deaths = 0;
        double simulatedBefore = 0;
        Clock::time_point start;
        bool wasAlive = true;
        float lastDistance = 0;
        uint64_t lastProgressFrame = 0;
        for (uint64_t f = 0; f < frames; ++f) {
            Player* player = Player::active();
            if (!player) player = rt.FindFirstObjectOfType<Player>();
            if (!player) break;
            pilot.Drive(rt, *player, f);
            // The base values are taken after the autopilot's turn and just before the first
            // measured frame, so that frame is inside all the totals.
            if (f == k_warmFrames) {
                ours = bench::g_allocations.load();
                bullet = g_bulletAllocations.load();
                simulatedBefore = Time::timeAsDouble();
                instancesAtStart = RunnerCourse::active() ? RunnerCourse::active()->instanceCount() : 0;
                start = Clock::now();
            }
            // Read after Drive, so the count for a single frame leaves out what the autopilot
            // allocated for it.
            const uint64_t oursBefore = bench::g_allocations.load();
            const uint64_t allocsBefore = oursBefore + g_bulletAllocations.load();
            const LevelScore* score = LevelScore::instance();
            const int coinsBefore = score ? score->coins() : 0;
            const int laidBefore = RunnerCourse::active() ? RunnerCourse::active()->placedCount() : 0;
            bench::TraceAllocations(f >= k_warmFrames);
            const auto before = Clock::now();
            rt.Frame(k_dt);
            const auto after = Clock::now();
            bench::TraceAllocations(false);
            const uint64_t allocated = bench::g_allocations.load() + g_bulletAllocations.load() - allocsBefore;
            if (f >= k_warmFrames) {
                times.push_back(std::chrono::duration<double>(after - before).count());
                allocatingFrames += allocated > 0;
                worstFrame = std::max(worstFrame, allocated);
                // A frame where no coin was picked up and no chunk laid: what every other frame costs.
                score = LevelScore::instance();
                // Compares both counters with their values before the frame: coins going from 41
                // to 42, or one more chunk placed, makes the frame not quiet. The score is fetched
                // again because the frame may have changed which instance is current.
                const bool quiet = (score ? score->coins() : 0) == coinsBefore &&
                                   (RunnerCourse::active() ? RunnerCourse::active()->placedCount() : 0) == laidBefore;
                if (quiet) {
                    ++quietFrames;
                    quietAllocations += allocated;
                    const uint64_t oursNow = bench::g_allocations.load() - oursBefore;
                    quietOurs += oursNow;
                    quietOursFrames += oursNow > 0;
                }
                if (allocated > 0 && std::getenv("STRIDE_ALLOC_TRACE")) {
                    std::fprintf(stderr, "frame %llu%s: %llu allocations\n", static_cast<unsigned long long>(f),
                                 quiet ? "" : " (a pickup or a chunk laid)", static_cast<unsigned long long>(allocated));
                }
            }
            if (f == 60 * 60) residentAtMinute = ResidentKiB();
            // A death is paid for, so that the run goes on for the whole time.
            const bool alive = player->isAlive();
            // Counts only the change from alive to dead, so a player who stays dead for 90 frames
            // adds one death.
            if (wasAlive && !alive) ++deaths;
            wasAlive = alive;
            if (game->retries() < 3) game->SetRetries(3);
            const RunnerCourse* course = RunnerCourse::active();
            // Progress needs more than one unit beyond the last mark, so jitter on the spot does
            // not pass for it. From a mark of 120, a distance of 120.6 changes nothing and 121.2
            // sets a new mark.
            if (course && course->distance() > lastDistance + 1) {
                lastDistance = course->distance();
                lastProgressFrame = f;
            }
        }
        // Covers the whole loop since the warm-up, with the autopilot's ray casts and the
        // bookkeeping, while times holds rt.Frame alone. The mean printed below is therefore not
        // the mean of times.
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double simulated = Time::timeAsDouble() - simulatedBefore;
        const RunnerCourse* course = RunnerCourse::active();
        // If the loop ended before frame 1200, no time was recorded and start was not set; the
        // divisions and the indexing below need at least one entry.
        if (times.empty() || !course) {
            std::fprintf(stderr, "runner_bench: the run did not get past its warm-up\n");
            return 1;
        }
        const double steady = static_cast<double>(times.size());
        std::vector<double> sorted = times;
        // Puts only the middle element in its place, which is cheaper than a full sort. For an
        // even count this is the upper of the two middle values.
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        // Rounds down and so stays inside the vector: 34,800 entries give index 34,452, a single
        // entry gives 0.
        const std::size_t p99 = sorted.size() * 99 / 100;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(p99), sorted.end());
        const double slow = sorted[p99];
        const long residentAtEnd = ResidentKiB();
        std::printf("endless run, level %d, seed %llu: %.1f min simulated, %.0f m, %d chunks laid, %d deaths\n", level,
                    static_cast<unsigned long long>(seed), simulated / 60, course->distance(), course->placedCount(), deaths);
        std::printf("  real-time factor: %.0fx (median frame %.1f us), %.0fx over the whole run (mean %.1f us)\n",
                    k_dt / median, median * 1e6, simulated / wall, wall / steady * 1e6);
        // These averages come from the running totals, so they include allocations made between
        // frames; the count of allocating frames and the maximum cover the frame call only.
        std::printf("  heap allocations per steady frame: %.3f ours, %.3f Bullet's; frames that allocated: %llu of %.0f "
                    "(at most %llu in one)\n",
                    static_cast<double>(bench::g_allocations.load() - ours) / steady,
                    static_cast<double>(g_bulletAllocations.load() - bullet) / steady,
                    static_cast<unsigned long long>(allocatingFrames), steady, static_cast<unsigned long long>(worstFrame));
        std::printf("  frames without a pickup or a chunk laid: %llu, %.3f allocations each (%.3f ours, in %llu of them); "
                    "99th percentile frame %.1f us\n",
                    static_cast<unsigned long long>(quietFrames),
                    quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0,
                    quietFrames ? static_cast<double>(quietOurs) / static_cast<double>(quietFrames) : 0.0,
                    static_cast<unsigned long long>(quietOursFrames), slow * 1e6);
        std::printf("  chunk instances: %d after the warm-up, %d at the end; %d in play\n", instancesAtStart,
                    course->instanceCount(), course->liveCount());
        std::printf("  resident memory: %ld KiB after 1 min, %ld KiB at the end (%+ld KiB)\n", residentAtMinute,
                    residentAtEnd, residentAtEnd - residentAtMinute);
        // Fails when the last progress lies more than a minute before the planned end: of 36,000
        // frames, any last mark before frame 32,400. The report is already printed by then, and
        // the clean-up still runs.
        if (frames > lastProgressFrame + 60 * 60) {
            std::fprintf(stderr, "runner_bench: the autopilot stopped advancing at %.0f m\n", lastDistance);
            status = 1;
        }
        Application::SetPlaying(false);
    }
    std::error_code ec;
    // With the error code, a folder that cannot be deleted neither throws nor changes the exit
    // status.
    fs::remove_all(data, ec);
    return status;
}
