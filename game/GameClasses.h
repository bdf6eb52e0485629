#pragma once
// Registers every class of the game (and, through the registry, of the engine) by name. Call once before
// loading any scene; calling again does nothing.

void RegisterGameClasses();
