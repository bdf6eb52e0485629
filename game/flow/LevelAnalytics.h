#pragma once
// Where the level sequences report gameplay events: to the debug log, and to the analytics manager
// when there is one.

#include <string>

namespace KESTRELBAY::StrideKit {

void SendLevelEvent(const std::string& eventName);
void SendLevelEvent(const std::string& eventName, int number);

// The pair a level sequence sends: M + kind + N, then M + kind with the number N, where M is the
// current mode's text and N the current level number.
void SendLevelEvents(const std::string& kind);

}  // namespace KESTRELBAY::StrideKit
