// The test programs' entry point. It is weak: a program that brings an entry point of its own keeps
// that one, whatever order its linker takes the libraries in.
#include "Runtime/Testing/EngineTestMain.h"

__attribute__((weak)) int main(int argc, char** argv)
{
    return RunEngineTestProgram(argc, argv);
}
