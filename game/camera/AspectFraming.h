#pragma once
// How the follow camera keeps the course ahead in view on any screen shape. A lane course runs across
// the screen, so what matters is how much of it fits side to side: on a screen narrower than 16:9
// (a phone held upright) the camera widens its field of view, up to k_maxFieldOfView, and past that
// stands further back. It settles for a little less than the landscape view on very narrow screens,
// where the whole of it would leave the character tiny. Screens 16:9 and wider frame as authored.

struct AspectFraming {
    static constexpr float k_referenceAspect = 16.f / 9.f;
    static constexpr float k_maxFieldOfView = 75.f;  // vertical, degrees
    // Share of the landscape width kept: (aspect / reference) to this power (0.75 at 9:16, 0.7 at 9:21).
    static constexpr float k_coverageExponent = 0.25f;

    float fieldOfView = 60.f;   // vertical, degrees
    float distanceScale = 1.f;  // times the authored camera distance

    // The lens for a screen of `aspect` (width over height) whose camera is authored with `fieldOfView`.
    static AspectFraming For(float aspect, float fieldOfView);
};
