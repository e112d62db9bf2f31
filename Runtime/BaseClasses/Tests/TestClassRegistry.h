#pragma once
// The class registry of a test program, built once per process as at engine start, with every test
// class of the program recorded first (no test framework needed: benchmarks use it too).

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"

// A test file that defines object classes records them at namespace scope with
//     RECORD_TEST_CLASSES(RecordMyTestClasses);
// (a function calling their RegisterClass_... and, for class IDs above the player's, raising
// Object::SetMaximumClassID). The registry is built once per process and the classes are recorded only
// before that; so every recorder of the test program is called then, whichever suite starts the
// registry, and a test program run whole has the same classes as each of its tests run alone.
class TestClassRecorder
{
public:
    explicit TestClassRecorder(void (*record)()) : m_Record(record), m_Next(First()) { First() = this; }
    TestClassRecorder(const TestClassRecorder&) = delete;
    TestClassRecorder& operator=(const TestClassRecorder&) = delete;

    static void RecordAll()
    {
        for (const TestClassRecorder* recorder = First(); recorder != nullptr; recorder = recorder->m_Next)
            recorder->m_Record();
    }

private:
    // Filled during static initialisation, before main.
    static TestClassRecorder*& First()
    {
        static TestClassRecorder* first = nullptr;
        return first;
    }
    void (*m_Record)();
    TestClassRecorder* m_Next;
};

#define RECORD_TEST_CLASSES(record) static TestClassRecorder s_TestClassRecorder_##record(&record)

// RegisterAllClasses, the recorded test classes and Object::InitializeAllClasses, the first time only.
inline void InitializeClassRegistryForTests()
{
    static bool s_Built = false;
    if (s_Built)
        return;
    s_Built = true;
    RegisterAllClasses();
    TestClassRecorder::RecordAll();
    Object::InitializeAllClasses();
}
