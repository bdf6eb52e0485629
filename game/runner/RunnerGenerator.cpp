/*
 * Decides which chunk comes next and how it joins the one before, using numbers only and no scene
 * objects. Configure takes the library and marks the usable chunks, Reset sets the seed and the
 * starting point, and each Next picks a chunk, draws its gap and rise, and moves the exit point
 * (m_z, m_y) from which the following chunk is laid. All draws come from m_random in a fixed
 * order, so adding, dropping or reordering one changes the course a seed gives.
 */
#include "game/runner/RunnerGenerator.h"

#include <algorithm>
#include <cmath>

void RunnerGenerator::Configure(std::vector<RunnerChunkShape> chunks, const RunnerReach& reach,
                                const RunnerCourseSettings& settings, std::vector<std::string>* rejected) {
    m_chunks = std::move(chunks);
    m_reach = reach;
    m_settings = settings;
    m_settings.reachMargin = std::clamp(m_settings.reachMargin, 0.1f, 1.f);
    m_settings.maxGapShare = std::clamp(m_settings.maxGapShare, 0.f, 1.f);
    m_settings.maxRiseShare = std::clamp(m_settings.maxRiseShare, 0.f, 1.f);
    m_settings.maxDrop = std::max(0.f, m_settings.maxDrop);
    if (m_settings.maxHeight < m_settings.minHeight) std::swap(m_settings.minHeight, m_settings.maxHeight);
    m_usable.assign(m_chunks.size(), 0);
    m_usableCount = 0;
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        const RunnerChunkShape& c = m_chunks[i];
        const char* why = nullptr;
        // Written as negated comparisons so that NaN is rejected too; isfinite catches infinity.
        if (!(c.length > 0.5f) || !std::isfinite(c.length)) why = "its length is not above 0.5";
        else if (!(c.weight > 0) || !std::isfinite(c.weight)) why = "its weight is not above 0";
        else if (!std::isfinite(c.exitHeight) || std::abs(c.exitHeight) > m_settings.maxHeight - m_settings.minHeight)
            why = "its exit height leaves the course's band of heights";
        else if (!Passable(c.innerGap, c.innerRise)) why = "its own hardest jump is out of the player's reach";
        // A rejected chunk stays in m_chunks with its flag at 0, so indices still match the
        // caller's library.
        if (why) {
            if (rejected) rejected->push_back(c.name + ": " + why);
            continue;
        }
        m_usable[i] = 1;
        ++m_usableCount;
    }
}

bool RunnerGenerator::usable(int chunk) const {
    return chunk >= 0 && static_cast<std::size_t>(chunk) < m_usable.size() && m_usable[static_cast<std::size_t>(chunk)];
}

float RunnerGenerator::Difficulty(float distance) const {
    // With a ramp of 1500, distance 750 gives 0.5 and 3000 gives 1; without a ramp the course is
    // at full difficulty from the start.
    if (!(m_settings.rampDistance > 0)) return 1;
    return std::clamp(distance / m_settings.rampDistance, 0.f, 1.f);
}

bool RunnerGenerator::Passable(float gap, float rise) const { return m_reach.CanJump(gap, rise, m_settings.reachMargin); }

void RunnerGenerator::Reset(uint64_t seed, float startZ, float startY) {
    m_random.Seed(seed);
    m_originZ = m_z = startZ;
    m_originY = m_y = startY;
    m_index = 0;
    m_sinceCheckpoint = 0;
    m_last[0] = m_last[1] = -1;
}

// Weighted among the chunks allowed at this distance that keep the course in its band of heights, not
// one of the last two; the last two, then the distance, are let go when nothing else is left.
int RunnerGenerator::Pick(float distance, bool checkpoint) {
    const float height = m_y - m_originY;
    for (int pass = 0; pass < 4; ++pass) {
        auto allowed = [&](std::size_t i) {
            const RunnerChunkShape& c = m_chunks[i];
            const int n = static_cast<int>(i);
            if (!m_usable[i] || c.checkpoint != checkpoint) return false;
            // The band of heights is the last rule to go: the fourth pass asks only for a usable
            // chunk of the wanted checkpoint kind.
            if (pass < 3 && (height + c.exitHeight < m_settings.minHeight || height + c.exitHeight > m_settings.maxHeight))
                return false;
            if (pass < 2 && c.minDistance > distance) return false;
            return !(pass == 0 && (n == m_last[0] || n == m_last[1]));
        };
        float total = 0;
        for (std::size_t i = 0; i < m_chunks.size(); ++i)
            if (allowed(i)) total += m_chunks[i].weight;
        if (total <= 0) continue;
        float draw = m_random.Range(0.f, total);
        int chosen = -1;
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            if (!allowed(i)) continue;
            chosen = static_cast<int>(i);
            // Weights 1, 2 and 1 with a draw of 2.5 leave 1.5, then -0.5, so the second is chosen.
            // As chosen is set before the test, a remainder left by rounding falls to the last
            // allowed chunk.
            draw -= m_chunks[i].weight;
            if (draw <= 0) break;
        }
        return chosen;
    }
    return -1;
}

RunnerPlacement RunnerGenerator::Next() {
    RunnerPlacement p;
    p.index = m_index;
    if (m_usableCount == 0) return p;
    const float distance = m_z - m_originZ;
    const float d = Difficulty(distance);
    p.difficulty = d;
    // With checkpointEvery 6, five ordinary chunks bring the counter to 5, so the sixth is a rest
    // chunk and sets it back to 0.
    const bool rest = m_settings.checkpointEvery > 0 && m_index > 0 && m_sinceCheckpoint + 1 >= m_settings.checkpointEvery;
    int chunk = rest ? Pick(distance, true) : -1;
    if (chunk < 0) chunk = Pick(distance, false);
    if (chunk < 0) chunk = Pick(distance, true);
    p.chunk = chunk;
    const RunnerChunkShape& c = m_chunks[static_cast<std::size_t>(chunk)];

    // The joint: the first chunk and every rest chunk join level and without a gap.
    float gap = 0, rise = 0;
    // All three are drawn even when the joint uses none, so the stream advances equally for every
    // joint.
    const float hasGap = m_random.value();
    const float riseDraw = m_random.value();
    const float gapDraw = m_random.value();
    if (m_index > 0 && !c.checkpoint) {
        const float margin = m_settings.reachMargin;
        const float riseMax = m_reach.apex() * margin * m_settings.maxRiseShare * d;
        const float dropMax = m_settings.maxDrop * d;
        // With dropMax 1.5 and riseMax 1, draws of 0, 0.5 and 1 give -1.5, -0.25 and 1.
        rise = -dropMax + (riseMax + dropMax) * riseDraw;
        // Keep to the band of heights, the chunk's own climb included (the pick made sure that a level
        // joint does).
        const float height = m_y - m_originY;
        // In a band of -6 to 8, at height 6 with a chunk that climbs 1, the rise may be at most 8
        // - 6 - 1 = 1.
        const float lowest = m_settings.minHeight - height - std::min(0.f, c.exitHeight);
        const float highest = m_settings.maxHeight - height - std::max(0.f, c.exitHeight);
        if (lowest <= highest) rise = std::clamp(rise, lowest, highest);
        rise = std::min(rise, m_reach.apex() * margin);
        // More and wider gaps with distance.
        if (hasGap < 0.35f + 0.5f * d) {
            const float widest = m_reach.MaxGap(std::max(0.f, rise)) * margin * (0.45f + m_settings.maxGapShare * 0.55f * d);
            // A widest of 4 and a draw of 0.5 give 1 + 3 * 0.5 = 2.5; a widest below 1 is used
            // whole.
            gap = std::min(1.f, widest) + std::max(0.f, widest - 1.f) * gapDraw;
        }
        // The check: a joint that the player could not jump is narrowed until it can be.
        if (!Passable(gap, rise)) gap = std::max(0.f, m_reach.MaxGap(rise) * margin * 0.95f);
        // If narrowing was not enough, the chunk joins level and closed.
        if (!Passable(gap, rise)) {
            gap = 0;
            rise = 0;
        }
    }
    p.gap = gap;
    p.rise = rise;
    p.z = m_z + gap;
    p.y = m_y + rise;
    m_z = p.z + c.length;
    m_y = p.y + c.exitHeight;
    m_sinceCheckpoint = c.checkpoint ? 0 : m_sinceCheckpoint + 1;
    m_last[1] = m_last[0];
    m_last[0] = chunk;
    ++m_index;
    return p;
}
