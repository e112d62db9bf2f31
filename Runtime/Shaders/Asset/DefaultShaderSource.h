#pragma once
// The source of the error shader, compiled into the player: magenta wherever a shader cannot run.

const char* GetDefaultShaderSource();
