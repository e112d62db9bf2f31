#pragma once
// Real roots of low-order polynomials, for extremum searches over curve segments.

// The real roots of a·x² + b·x + c into roots (up to two, ascending); the count. With a near zero the
// linear equation is solved; with a and b near zero there is no root.
int SolveQuadratic(float a, float b, float c, float roots[2]);

// One real root of x³ + b·x² + c·x + d (a monic cubic always has one).
float SolveCubicOneRoot(float b, float c, float d);
