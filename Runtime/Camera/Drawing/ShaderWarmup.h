#pragma once
// Shader warm-up: draws an invisible triangle strip once with every program variant of every loaded
// shader, so that drivers compile the programs now and not at their first real use mid-game.

// Logs "Shader warmup: <shaders> shaders <combinations> combinations <seconds>s". Nothing happens (and
// nothing is logged) when the device lends no dynamic geometry.
void WarmupAllShaders();
