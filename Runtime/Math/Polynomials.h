#pragma once
// Real roots of low-order polynomials, for extremum searches over curve segments.

// The real roots of a·x² + b·x + c into roots (up to two, ascending); the count. With a near zero the
// linear equation is solved; with a and b near zero there is no root.
int SolveQuadratic(float a, float b, float c, float roots[2]);

// One real root of x³ + b·x² + c·x + d (a monic cubic always has one).
float SolveCubicOneRoot(float b, float c, float d);

// The roots of a·t² + b·t + c as the light-probe hull walk takes them: (√d − b) / 2a first, then
// (−b − √d) / 2a; with |a| below 1e-5 the linear root −c / b (|b| above 1e-5), else none. The count.
int SolveQuadratic(float a, float b, float c, float& root1, float& root2);

// A real root of t³ + a·t² + b·t + c by the closed form, in double precision (the root the light-probe
// hull walk uses).
float SolveCubic(float a, float b, float c);
