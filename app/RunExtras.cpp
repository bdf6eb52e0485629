#include "app/RunExtras.h"

bool BeginRunExtras(const Options&, engine::Runtime&) { return true; }
void AfterFrameExtras(engine::Runtime&) {}
bool RunExtrasFinished() { return false; }
bool EndRunExtras() { return true; }
void AddReportFields(nlohmann::ordered_json&, engine::Runtime&) {}
