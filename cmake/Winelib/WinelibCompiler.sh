#!/bin/sh
# Compiler launcher of the Winelib targets: CMake calls it with wineg++ and then its own compiler
# command line; wineg++ takes the place of the compiler (it drives the same gcc with Wine's headers,
# definitions and, when linking, Wine's start-up code and import libraries).
winegxx=$1
shift 2
exec "$winegxx" "$@"
