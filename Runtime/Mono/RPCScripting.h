#pragma once
// Remote procedure calls of scripts: the arguments a script passes are checked against the RPC
// methods of that name on the view's game object and written once; an arriving call runs on the first
// script whose method decodes it and returns without an exception.

// Installs both with the network area and registers every RPC method's name (the script host's
// start-up does).
void InstallRPCScripting();
