#pragma once
// The engine's output stream and allocator handed to the physics kit at SDK creation.

class KitOutputStream;
class KitAllocator;

KitOutputStream& GetPhysicsOutputStream();
KitAllocator& GetPhysicsAllocator();
