#pragma once
// The test programs' start: the process set up as the player sets itself up, then every case. Test
// programs link it with an entry point (EngineTestEntry.cpp) that calls it on the program's main
// thread; a program that must run its cases on another thread of its own (a Winelib program, whose
// managed runtime refuses the stack Wine gives the main thread) brings its own entry point.
int RunEngineTestProgram(int argc, char** argv);
