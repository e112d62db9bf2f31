#pragma once
// The cloth-scene pool's life inside the physics manager: sized with the scenes, released with them.

// Every slot empty: one on a single processor, else four per processor up to 32.
void SizeClothScenePool();
// Releases the pool's scenes; keepOccupied keeps those still holding a cloth, whose owners point
// into them.
void ReleaseClothScenes(bool keepOccupied);
