#pragma once
// What the unload pass (Runtime/Misc/UnloadUnusedAssets.h) needs of scripts: the engine objects that
// managed code reaches from its statics, from each script behaviour's instance and from the enumerators
// of its running coroutines, found by the runtime's liveness calculation; the behaviour's script; and
// the teardown of a script behaviour the pass frees. Installed when the managed domain starts, removed
// when it ends.

void InstallUnloadUnusedAssetsScripting();
void RemoveUnloadUnusedAssetsScripting();
